#pragma once
#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvid::docgen {

// A layout that cannot be rendered; the message names the place in the layout.
struct LayoutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Checked reads of one JSON object of a layout, each naming its path when the value is wrong.
class LayoutNode {
public:
    LayoutNode(const nlohmann::json& value, std::string path);

    const std::string& path() const { return path_; }
    bool has(const std::string& key) const;
    // Fails on a key outside the list, so a misspelt key is not silently ignored.
    void allowOnly(std::initializer_list<const char*> keys) const;

    double number(const std::string& key) const;
    double number(const std::string& key, double fallback) const;
    int integer(const std::string& key, int fallback) const;
    std::string text(const std::string& key) const;
    std::string text(const std::string& key, const std::string& fallback) const;
    bool boolean(const std::string& key, bool fallback) const;
    const nlohmann::json& raw(const std::string& key) const;
    std::vector<double> numbers(const std::string& key, std::size_t count) const;
    std::vector<std::string> texts(const std::string& key) const;
    LayoutNode object(const std::string& key) const;
    std::vector<LayoutNode> objects(const std::string& key) const;

    [[noreturn]] void fail(const std::string& key, const std::string& problem) const;

private:
    const nlohmann::json* find(const std::string& key) const;
    const nlohmann::json& value_;
    std::string path_;
};

}  // namespace orvid::docgen
