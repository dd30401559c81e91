#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace orvid {

// How many distinct codes one list of a parameters answer may name (its products, a product's
// services and languages, a service's checks); a repeated code counts once. A real answer names a
// few dozen.
inline constexpr std::size_t kMaxListedCodes = 1000;

// The rows one product of a parameters answer becomes, checked before anything is written.
struct ProductRows {
    struct Service {
        std::string idservices, active_checks, active_neededFiles, serviceConfigs;
    };
    struct Check {
        std::string idChecks, idService_check, checkConfigs, neededFiles;
    };
    // One text: outer key (check or service), language, inner key (number or text id), text.
    struct Text {
        std::string owner, language, key, text;
    };

    std::string idProduct, api_url, log_img_url, log_text_url, active_services, active_language;
    std::vector<Service> services;
    std::vector<Check> checks;
    std::vector<Text> checkTexts;    // from checks_hmi
    std::vector<Text> serviceTexts;  // from services_hmi
};

// Turns the per-product part of a parameters answer into the rows of the products, services,
// Checks, textService and textChecks tables.
class productParams {
public:
    productParams() = default;

    std::map<std::string, std::string> idProduct;
    std::map<std::string, std::string> api_url;
    std::map<std::string, std::string> log_img_url;
    std::map<std::string, std::string> log_text_url;
    std::map<std::string, std::string> mainColor;

    // Reads every product of `products` from `params`. Nothing when any entry is missing or of
    // another type; `problem` then says which.
    static std::optional<std::vector<ProductRows>> readProducts(const nlohmann::json& products,
                                                                const nlohmann::json& params,
                                                                std::string& problem);

    // Checks the whole tree, then writes its rows; false, with nothing written, when the tree
    // is malformed. The caller runs it inside the refill's transaction.
    bool parseParams(const nlohmann::json& products, const nlohmann::json& params);
    // Writes rows already read.
    void insertRows(const std::vector<ProductRows>& rows);

    void insertProdcut(const nlohmann::json& products, const nlohmann::json& params);

    // Elements joined with "-".
    static std::string joined(const std::vector<std::string>& items);
};

}  // namespace orvid
