#include "core/ParametersAnswer.h"

#include "core/orvIdDataFile.h"

namespace orvid {

namespace {

using nlohmann::json;

const json* member(const json& parent, const char* key) {
    if (!parent.is_object()) return nullptr;
    auto found = parent.find(key);
    return found == parent.end() ? nullptr : &*found;
}

bool readText(const json& parent, const char* key, const std::string& path, std::string& out, std::string& problem) {
    const json* value = member(parent, key);
    if (!value || !value->is_string()) {
        problem = path + key + " is not a text";
        return false;
    }
    out = value->get<std::string>();
    return true;
}

bool readInteger(const json& parent, const char* key, const std::string& path, std::string& out,
                 std::string& problem) {
    const json* value = member(parent, key);
    auto text = value ? ParametersAnswer::integerText(*value) : std::nullopt;
    if (!text) {
        problem = path + key + " is not an integer";
        return false;
    }
    out = *text;
    return true;
}

const json* readObject(const json& parent, const char* key, const std::string& path, std::string& problem) {
    const json* value = member(parent, key);
    if (value && value->is_object()) return value;
    problem = path + key + " is not an object";
    return nullptr;
}

// The overview's stand-in for a colour the service does not configure.
std::string colour(const json* mainColor, const char* key) {
    const json* value = mainColor ? member(*mainColor, key) : nullptr;
    if (value && value->is_string()) return value->get<std::string>();
    return ParametersAnswer::kMissingColor;
}

}  // namespace

std::optional<std::string> ParametersAnswer::integerText(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.dump();
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    const std::size_t firstDigit = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.size() == firstDigit) return std::nullopt;
    for (std::size_t i = firstDigit; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    return text;
}

std::optional<ParametersAnswer> ParametersAnswer::read(const nlohmann::json& responseData, std::string& problem) {
    ParametersAnswer answer;
    const json* channel = readObject(responseData, "channel_params", "response_data.", problem);
    if (!channel) return std::nullopt;
    const json* activeProducts = member(*channel, "active_products");
    const json* productsParams = readObject(responseData, "products_params", "response_data.", problem);
    if (!activeProducts) {
        problem = "channel_params.active_products is missing";
        return std::nullopt;
    }
    if (!productsParams || !readInteger(responseData, "timestamp", "response_data.", answer.timestamp, problem))
        return std::nullopt;
    const json* global = readObject(responseData, "global_params", "response_data.", problem);
    if (!global || !readText(*global, "UpgradeType", "global_params.", answer.UpgradeType, problem) ||
        !readText(*global, "shouldIUpgrade", "global_params.", answer.shouldIUpgrade, problem) ||
        !readText(*channel, "defaultLanguage", "channel_params.", answer.defaultLanguage, problem) ||
        !readText(*channel, "get_parameters_url", "channel_params.", answer.get_parameters_url, problem) ||
        !readInteger(*channel, "last_update", "channel_params.", answer.last_update, problem))
        return std::nullopt;
    const json* mainColor = member(*channel, "main_color");
    if (mainColor && !mainColor->is_object()) mainColor = nullptr;
    answer.corners_color = colour(mainColor, "corners_color");
    answer.detected_face_color = colour(mainColor, "detected_face_color");
    answer.detected_text_color = colour(mainColor, "detected_text_color");
    answer.text_color = colour(mainColor, "text_color");

    auto products = productParams::readProducts(*activeProducts, *productsParams, problem);
    if (!products) return std::nullopt;
    answer.products = std::move(*products);
    return answer;
}

bool ParametersAnswer::store() const {
    orvIdDataFile& file = orvIdDataFile::shared();
    return file.runInTransaction([&] {
        file.deleteData();
        file.InsertIntoSdkSetting(timestamp, UpgradeType, shouldIUpgrade, defaultLanguage, get_parameters_url,
                                  last_update, corners_color, detected_face_color, detected_text_color, text_color);
        productParams params;
        params.insertRows(products);
    });
}

}  // namespace orvid
