#include "core/ParametersAnswer.h"

#include "core/dataUtils.h"
#include "core/orvIdDataFile.h"
#include "core/orvIdParams.h"
#include "platform/base/Console.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReceivedAddress.h"

namespace orvid {

namespace {

using nlohmann::json;

// Gives null instead of throwing when the parent is not an object or lacks the key. Each reader
// below relies on this before checking the type.
const json* member(const json& parent, const char* key) {
    if (!parent.is_object()) return nullptr;
    auto found = parent.find(key);
    return found == parent.end() ? nullptr : &*found;
}

// The path goes before the key in the message, as in "global_params.UpgradeType is not a text". On
// failure out is left untouched.
bool readText(const json& parent, const char* key, const std::string& path, std::string& out,
              std::string& problem) {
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
    // Takes a JSON integer or a string of decimal digits; anything else, or a missing key, fails.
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
    // mainColor is null when main_color is absent or not an object, and then every colour gets
    // kMissingColor.
    const json* value = mainColor ? member(*mainColor, key) : nullptr;
    if (value && value->is_string()) return value->get<std::string>();
    return ParametersAnswer::kMissingColor;
}

constexpr const char* kMatchingAddressKey = "matching_multiple_api_url";

// An address the transfer would take, in plain http to another machine. Texts that are no
// address at all are left as they are: nothing can be sent to them.
bool isDowngrade(const std::string& address) {
    // A text that http::isAllowedUrl rejects is never a downgrade, so safeAddress passes it on
    // unchanged.
    return http::isAllowedUrl(address) && !platform::ReceivedAddress::isSafe(address);
}

// The received address, or what replaces it when it is a downgrade: the previous address when
// that one is safe, else "".
std::string safeAddress(const std::string& received, const std::string& previous, const std::string& what) {
    // Addresses that are not downgrades are kept as received, even when they differ from the
    // previous address.
    if (!isDowngrade(received)) return received;
    const bool keepPrevious = platform::ReceivedAddress::isSafe(previous);
    consoleLog("OrvId: the service's " + what + " (host \"" + platform::ReceivedAddress::hostOf(received) +
               "\") is plain http to another machine; " +
               (keepPrevious ? "the previous address is kept" : "it is not used"));
    // "" means the built-in address applies, or nothing is sent, for that use.
    return keepPrevious ? previous : "";
}

std::string storedMatchingAddress(const std::string& product, const std::string& service) {
    // Reads the service configuration currently in the database. store calls this before its
    // transaction deletes those rows.
    const json stored =
        dataUtils::shared().string2json(orvIdParams::shared().getServiceConfig(product, service));
    const json* address = member(stored, kMatchingAddressKey);
    return address && address->is_string() ? address->get<std::string>() : "";
}

// The service's configuration text with its matching address made safe; unchanged when there is
// nothing to refuse.
std::string withSafeMatchingAddress(const std::string& product, const ProductRows::Service& service) {
    json config = dataUtils::shared().string2json(service.serviceConfigs);
    const json* address = member(config, kMatchingAddressKey);
    // When nothing is refused, the original text is returned as is, so the stored configuration
    // keeps its exact formatting.
    if (!address || !address->is_string() || !isDowngrade(address->get<std::string>()))
        return service.serviceConfigs;
    const std::string what = "matching address of product " + product + " service " + service.idservices;
    const std::string kept =
        safeAddress(address->get<std::string>(), storedMatchingAddress(product, service.idservices), what);
    if (kept.empty()) config.erase(kMatchingAddressKey);  // the built-in matching address then applies
    else config[kMatchingAddressKey] = kept;
    // Only the refused case re-serialises the configuration through json2string.
    return dataUtils::shared().json2string(config);
}

void makeProductAddressesSafe(ProductRows& product) {
    const auto previous = orvIdParams::shared().getProductApiUrls(product.idProduct);
    // A key with no previous address yields "", which is then the previous value safeAddress
    // weighs.
    auto previousOf = [&](const char* key) {
        const auto found = previous.find(key);
        return found == previous.end() ? std::string() : found->second;
    };
    const std::string owner = " of product " + product.idProduct;
    product.api_url = safeAddress(product.api_url, previousOf("api_url"), std::string("api_url") + owner);
    product.log_img_url =
        safeAddress(product.log_img_url, previousOf("log_img_url"), std::string("log_img_url") + owner);
    product.log_text_url =
        safeAddress(product.log_text_url, previousOf("log_text_url"), std::string("log_text_url") + owner);
    // Each service's matching address is weighed against the address stored for the same product
    // and service id.
    for (auto& service : product.services)
        service.serviceConfigs = withSafeMatchingAddress(product.idProduct, service);
}

}  // namespace

std::optional<std::string> ParametersAnswer::integerText(const nlohmann::json& value) {
    // 42 gives "42", "-7" stays "-7" and "007" stays "007". 3.5, "3.0", "+1" and "1e3" give
    // nothing.
    if (value.is_number_integer()) return value.dump();
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    const std::size_t firstDigit = (!text.empty() && text[0] == '-') ? 1 : 0;
    // Covers both "" and a lone "-": at least one digit must follow the optional sign.
    if (text.size() == firstDigit) return std::nullopt;
    for (std::size_t i = firstDigit; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    return text;
}

std::optional<ParametersAnswer> ParametersAnswer::read(const nlohmann::json& responseData,
                                                       std::string& problem) {
    ParametersAnswer answer;
    // Checks run in a fixed order, and the first failure's message is the one problem keeps.
    const json* channel = readObject(responseData, "channel_params", "response_data.", problem);
    if (!channel) return std::nullopt;
    const json* activeProducts = member(*channel, "active_products");
    // products_params is read before active_products is tested. When both are missing, the
    // active_products message overwrites the products_params one.
    const json* productsParams = readObject(responseData, "products_params", "response_data.", problem);
    // Only presence is checked here; readProducts judges the type of active_products.
    if (!activeProducts) {
        problem = "channel_params.active_products is missing";
        return std::nullopt;
    }
    if (!productsParams ||
        !readInteger(responseData, "timestamp", "response_data.", answer.timestamp, problem))
        return std::nullopt;
    const json* global = readObject(responseData, "global_params", "response_data.", problem);
    // global_params is read before the channel's texts, so a missing global_params is reported
    // first.
    if (!global || !readText(*global, "UpgradeType", "global_params.", answer.UpgradeType, problem) ||
        !readText(*global, "shouldIUpgrade", "global_params.", answer.shouldIUpgrade, problem) ||
        !readText(*channel, "defaultLanguage", "channel_params.", answer.defaultLanguage, problem) ||
        !readText(*channel, "get_parameters_url", "channel_params.", answer.get_parameters_url, problem) ||
        !readInteger(*channel, "last_update", "channel_params.", answer.last_update, problem))
        return std::nullopt;
    const json* mainColor = member(*channel, "main_color");
    // A main_color that is not an object counts as absent rather than failing the read.
    if (mainColor && !mainColor->is_object()) mainColor = nullptr;
    answer.corners_color = colour(mainColor, "corners_color");
    answer.detected_face_color = colour(mainColor, "detected_face_color");
    answer.detected_text_color = colour(mainColor, "detected_text_color");
    answer.text_color = colour(mainColor, "text_color");

    // readProducts receives problem and may fill it; the answer is kept only when it succeeds.
    auto products = productParams::readProducts(*activeProducts, *productsParams, problem);
    if (!products) return std::nullopt;
    answer.products = std::move(*products);
    return answer;
}

ParametersAnswer ParametersAnswer::withSafeAddresses() const {
    // Works on a copy, so the answer it is called on keeps the addresses as received.
    ParametersAnswer safe = *this;
    safe.get_parameters_url =
        safeAddress(get_parameters_url, orvIdParams::shared().geParamsApiUrl(), "parameters address");
    for (auto& product : safe.products) makeProductAddressesSafe(product);
    return safe;
}

std::optional<LoadedConfiguration> ParametersAnswer::store() const {
    // The previous addresses are read before the transaction empties the tables.
    const ParametersAnswer safe = withSafeAddresses();
    orvIdDataFile& file = orvIdDataFile::shared();
    LoadedConfiguration stored;
    // stored is captured by reference and filled inside the transaction. It is returned only when
    // runInTransaction reports success.
    const bool written = file.runInTransaction([&] {
        file.deleteData();
        file.InsertIntoSdkSetting(safe.timestamp, safe.UpgradeType, safe.shouldIUpgrade, safe.defaultLanguage,
                                  safe.get_parameters_url, safe.last_update, safe.corners_color,
                                  safe.detected_face_color, safe.detected_text_color, safe.text_color);
        productParams params;
        params.insertRows(safe.products);
        // Read before the transaction ends, so it reflects the rows just inserted.
        stored = orvIdParams::shared().getLoadedConfiguration();
    });
    // On failure the read-back is discarded even if the lambda filled it.
    if (!written) return std::nullopt;
    return stored;
}

}  // namespace orvid
