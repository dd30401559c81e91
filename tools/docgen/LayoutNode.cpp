/*
 * Wraps one JSON object together with a dotted path and reads its keys with type checks. On any
 * mismatch it throws LayoutError naming path.key and the problem, and a JSON null counts as an
 * absent key. object and objects return child nodes whose paths extend this one, such as
 * P.items[2] for a node at P, so errors deep in a layout name their place. Each node holds a
 * reference to its JSON, which must outlive the node and its children.
 */
#include "LayoutNode.h"

#include <cmath>

namespace orvid::docgen {

using nlohmann::json;

LayoutNode::LayoutNode(const json& value, std::string path) : value_(value), path_(std::move(path)) {
    // Refusing non-objects here lets every reader assume value_ is an object.
    if (!value_.is_object()) throw LayoutError(path_ + " must be a JSON object");
}

void LayoutNode::fail(const std::string& key, const std::string& problem) const {
    // An empty key names the node itself; otherwise the message reads like P.size must be a
    // number.
    throw LayoutError((key.empty() ? path_ : path_ + "." + key) + " " + problem);
}

const json* LayoutNode::find(const std::string& key) const {
    auto found = value_.find(key);
    // Null counts as missing, so a key set to null takes the fallback in the defaulted readers.
    return found == value_.end() || found->is_null() ? nullptr : &*found;
}

bool LayoutNode::has(const std::string& key) const { return find(key) != nullptr; }

void LayoutNode::allowOnly(std::initializer_list<const char*> keys) const {
    const std::set<std::string> allowed(keys.begin(), keys.end());
    for (const auto& [key, value] : value_.items())
        if (!allowed.count(key)) fail(key, "is not a known key here");
}

double LayoutNode::number(const std::string& key) const {
    const json* value = find(key);
    if (!value) fail(key, "is missing");
    // Integers are accepted and read as double; NaN and infinity are refused.
    if (!value->is_number() || !std::isfinite(value->get<double>())) fail(key, "must be a number");
    return value->get<double>();
}

double LayoutNode::number(const std::string& key, double fallback) const {
    // The fallback covers only absence; a present value of the wrong kind still throws.
    return has(key) ? number(key) : fallback;
}

int LayoutNode::integer(const std::string& key, int fallback) const {
    const json* value = find(key);
    if (!value) return fallback;
    // A float such as 2.0 is refused; only JSON integers pass.
    if (!value->is_number_integer()) fail(key, "must be an integer");
    return value->get<int>();
}

std::string LayoutNode::text(const std::string& key) const {
    const json* value = find(key);
    if (!value) fail(key, "is missing");
    if (!value->is_string()) fail(key, "must be a text");
    return value->get<std::string>();
}

std::string LayoutNode::text(const std::string& key, const std::string& fallback) const {
    return has(key) ? text(key) : fallback;
}

bool LayoutNode::boolean(const std::string& key, bool fallback) const {
    const json* value = find(key);
    if (!value) return fallback;
    if (!value->is_boolean()) fail(key, "must be true or false");
    return value->get<bool>();
}

const json& LayoutNode::raw(const std::string& key) const {
    const json* value = find(key);
    if (!value) fail(key, "is missing");
    return *value;
}

std::vector<double> LayoutNode::numbers(const std::string& key, std::size_t count) const {
    const json& value = raw(key);
    // The list must have exactly count items, each a finite number; for count 2, both [3] and [3,
    // "a"] fail.
    if (!value.is_array() || value.size() != count)
        fail(key, "must be a list of " + std::to_string(count) + " numbers");
    std::vector<double> out;
    for (const auto& item : value) {
        if (!item.is_number() || !std::isfinite(item.get<double>()))
            fail(key, "must be a list of " + std::to_string(count) + " numbers");
        out.push_back(item.get<double>());
    }
    return out;
}

std::vector<std::string> LayoutNode::texts(const std::string& key) const {
    const json& value = raw(key);
    if (!value.is_array()) fail(key, "must be a list of texts");
    std::vector<std::string> out;
    for (const auto& item : value) {
        if (!item.is_string()) fail(key, "must be a list of texts");
        out.push_back(item.get<std::string>());
    }
    return out;
}

LayoutNode LayoutNode::object(const std::string& key) const {
    const json& value = raw(key);
    if (!value.is_object()) fail(key, "must be a JSON object");
    return LayoutNode(value, path_ + "." + key);
}

std::vector<LayoutNode> LayoutNode::objects(const std::string& key) const {
    std::vector<LayoutNode> out;
    // A missing or null list gives no children rather than an error.
    if (!has(key)) return out;
    const json& value = raw(key);
    if (!value.is_array()) fail(key, "must be a list of JSON objects");
    for (std::size_t i = 0; i < value.size(); ++i) {
        // The error names the index, so the fourth element is reported as key[3].
        if (!value[i].is_object()) fail(key + "[" + std::to_string(i) + "]", "must be a JSON object");
        out.emplace_back(value[i], path_ + "." + key + "[" + std::to_string(i) + "]");
    }
    return out;
}

}  // namespace orvid::docgen
