/*
 * Checks the service's product parameters, turns them into ProductRows and then writes them to the
 * data file. readProducts reads every active product, its services, their checks and the two text
 * trees through one Reader, which records the path of the first mismatch. Any failure discards all
 * rows, so nothing partial is written. parseParams calls insertRows only after the whole answer
 * has been read, and insertRows writes each product's rows and fills the member maps keyed by
 * product id.
 */
#include "core/productParams.h"

#include <set>

#include "core/dataUtils.h"
#include "core/orvIdDataFile.h"

namespace orvid {

namespace {

using nlohmann::json;

// Reads of one key of an object, each false when the key is missing or of another type; the
// path of the first failure goes into `problem`.
class Reader {
public:
    // Holds a reference to the caller's string, which must outlive the Reader.
    explicit Reader(std::string& problem) : problem_(problem) {}

    const json* object(const json& parent, const std::string& key, const std::string& path) {
        const json* value = find(parent, key);
        if (value && value->is_object()) return value;
        // Path and key are joined, so path "products_params.p1." with key "services_params"
        // reports "products_params.p1.services_params is not an object".
        fail(path + key, "an object");
        return nullptr;
    }

    bool text(const json& parent, const std::string& key, const std::string& path, std::string& out) {
        const json* value = find(parent, key);
        if (!value || !value->is_string()) return fail(path + key, "a text");
        out = value->get<std::string>();
        return true;
    }

    bool list(const json& parent, const std::string& key, const std::string& path,
              std::vector<std::string>& out) {
        const json* value = find(parent, key);
        if (!value) return fail(path + key, "a list of texts");
        return textList(*value, path + key, out);
    }

    bool textList(const json& value, const std::string& path, std::vector<std::string>& out) {
        if (!value.is_array()) return fail(path, "a list of texts");
        // Cleared first, so items from an earlier call never mix in. On a non-text item the list
        // is left partly filled, and callers then give up.
        out.clear();
        for (const json& item : value) {
            if (!item.is_string()) return fail(path, "a list of texts");
            out.push_back(item.get<std::string>());
        }
        return true;
    }

    // A list of codes (products, services, checks, languages), each kept once in its first place:
    // every code names a part of the answer read and stored per mention, so that a short answer
    // repeating one code would be stored hundreds of thousands of times.
    bool codeList(const json& parent, const std::string& key, const std::string& path,
                  std::vector<std::string>& out) {
        return list(parent, key, path, out) && distinctCodes(path + key, out);
    }

    bool distinctCodes(const std::string& path, std::vector<std::string>& codes) {
        std::set<std::string> seen;
        std::vector<std::string> distinct;
        for (std::string& code : codes) {
            // Duplicates are skipped before the limit is counted, so ["a","b","a"] becomes
            // ["a","b"] and only distinct codes count toward kMaxListedCodes.
            if (!seen.insert(code).second) continue;
            if (distinct.size() == kMaxListedCodes)
                return fail(path, "a list of at most " + std::to_string(kMaxListedCodes) + " codes");
            distinct.push_back(std::move(code));
        }
        codes = std::move(distinct);
        return true;
    }

    // owner -> language -> key -> text
    bool texts(const json& tree, const std::string& path, std::vector<ProductRows::Text>& out) {
        // Callers pass trees already checked to be objects. Each leaf becomes one Text row, so
        // {"c1":{"en":{"1":"Hi"}}} gives owner c1, language en, key 1 and text Hi.
        for (const auto& [owner, languages] : tree.items()) {
            if (!languages.is_object()) return fail(path + owner, "an object");
            for (const auto& [language, entries] : languages.items()) {
                if (!entries.is_object()) return fail(path + owner + "." + language, "an object");
                for (const auto& [key, text] : entries.items()) {
                    if (!text.is_string()) return fail(path + owner + "." + language + "." + key, "a text");
                    out.push_back({owner, language, key, text.get<std::string>()});
                }
            }
        }
        return true;
    }

private:
    static const json* find(const json& parent, const std::string& key) {
        // A parent that is not an object counts as having no such key.
        if (!parent.is_object()) return nullptr;
        auto found = parent.find(key);
        return found == parent.end() ? nullptr : &*found;
    }

    bool fail(const std::string& path, const std::string& expected) {
        // Only the first failure message is kept. Returning false lets callers write return
        // fail(...).
        if (problem_.empty()) problem_ = path + " is not " + expected;
        return false;
    }

    std::string& problem_;
};

bool readService(Reader& reader, const json& servicesParams, const std::string& serviceId,
                 const std::string& path, ProductRows& rows) {
    const std::string servicePath = path + "services_params." + serviceId;
    const json* service = reader.object(servicesParams, serviceId, path + "services_params.");
    if (!service) return false;
    std::vector<std::string> activeChecks, neededFiles;
    // active_checks is deduplicated and capped as codes, because each check's configuration is
    // read and stored per entry. active_neededFiles below is read as a plain list and kept as
    // given.
    if (!reader.codeList(*service, "active_checks", servicePath + ".", activeChecks)) return false;
    const json* checksParams = reader.object(*service, "checks_params", servicePath + ".");
    // Each lookup runs only when the one before it succeeded, so the problem names the first
    // missing part in this order: checks_params, serviceConfigs, active_neededFiles.
    const json* serviceConfigs =
        checksParams ? reader.object(*service, "serviceConfigs", servicePath + ".") : nullptr;
    if (!serviceConfigs || !reader.list(*service, "active_neededFiles", servicePath + ".", neededFiles))
        return false;
    // The service row goes in before its checks are read. If a check fails, readProduct drops the
    // whole ProductRows, so this row is never written.
    rows.services.push_back({serviceId, productParams::joined(activeChecks),
                             productParams::joined(neededFiles),
                             dataUtils::shared().json2string(*serviceConfigs)});

    // Only checks named in active_checks are read, and other entries of checks_params are ignored.
    // A listed check without an object fails the product.
    for (const std::string& checkId : activeChecks) {
        const std::string checkPath = servicePath + ".checks_params." + checkId + ".";
        const json* check = reader.object(*checksParams, checkId, servicePath + ".checks_params.");
        const json* checkConfigs = check ? reader.object(*check, "checkConfigs", checkPath) : nullptr;
        std::vector<std::string> checkFiles;
        if (!checkConfigs || !reader.list(*check, "neededFiles", checkPath, checkFiles)) return false;
        rows.checks.push_back({checkId, serviceId, dataUtils::shared().json2string(*checkConfigs),
                               productParams::joined(checkFiles)});
    }
    return true;
}

std::optional<ProductRows> readProduct(Reader& reader, const json& params, const std::string& productId) {
    const std::string path = "products_params." + productId + ".";
    const json* product = reader.object(params, productId, "products_params.");
    if (!product) return std::nullopt;
    ProductRows rows;
    rows.idProduct = productId;
    std::vector<std::string> services, languages;
    // The texts and both code lists are checked before the object parts, and the || chain stops at
    // the first failure.
    if (!reader.text(*product, "api_url", path, rows.api_url) ||
        !reader.text(*product, "log_img_url", path, rows.log_img_url) ||
        !reader.text(*product, "log_text_url", path, rows.log_text_url) ||
        !reader.codeList(*product, "active_services", path, services) ||
        !reader.codeList(*product, "active_languages", path, languages))
        return std::nullopt;
    // Codes are stored dash-joined, the form that splitAtDashes in orvIdParams.cpp splits again.
    rows.active_services = productParams::joined(services);
    rows.active_language = productParams::joined(languages);

    const json* servicesParams = reader.object(*product, "services_params", path);
    const json* checksHmi = servicesParams ? reader.object(*product, "checks_hmi", path) : nullptr;
    const json* servicesHmi = checksHmi ? reader.object(*product, "services_hmi", path) : nullptr;
    if (!servicesHmi) return std::nullopt;
    // Services are read in active_services order, so a listed service missing from services_params
    // fails the product.
    for (const std::string& serviceId : services)
        if (!readService(reader, *servicesParams, serviceId, path, rows)) return std::nullopt;
    // Both text trees are read only after every service has passed.
    if (!reader.texts(*checksHmi, path + "checks_hmi.", rows.checkTexts) ||
        !reader.texts(*servicesHmi, path + "services_hmi.", rows.serviceTexts))
        return std::nullopt;
    return rows;
}

}  // namespace

// ["a","b","c"] gives "a-b-c". An empty list gives the empty text, and a single item gives itself.
std::string productParams::joined(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += '-';
        text += items[i];
    }
    return text;
}

std::optional<std::vector<ProductRows>> productParams::readProducts(const nlohmann::json& products,
                                                                    const nlohmann::json& params,
                                                                    std::string& problem) {
    Reader reader(problem);
    std::vector<std::string> productIds;
    // products is itself the list of product ids, and its failures are reported under
    // channel_params.active_products.
    if (!reader.textList(products, "channel_params.active_products", productIds) ||
        !reader.distinctCodes("channel_params.active_products", productIds))
        return std::nullopt;
    // Checked after the id list, so a bad id list is the problem that gets reported.
    if (!params.is_object()) {
        problem = "products_params is not an object";
        return std::nullopt;
    }
    std::vector<ProductRows> all;
    // All products are read before any is returned. The first one that fails returns nullopt, with
    // the problem set by the Reader.
    for (const std::string& productId : productIds) {
        auto rows = readProduct(reader, params, productId);
        if (!rows) return std::nullopt;
        all.push_back(std::move(*rows));
    }
    return all;
}

bool productParams::parseParams(const nlohmann::json& products, const nlohmann::json& params) {
    std::string problem;
    const auto rows = readProducts(products, params, problem);
    // The problem text is dropped here. A false result leaves the database and the member maps
    // untouched.
    if (!rows) return false;
    insertRows(*rows);
    return true;
}

void productParams::insertRows(const std::vector<ProductRows>& rows) {
    orvIdDataFile& file = orvIdDataFile::shared();
    for (const ProductRows& product : rows) {
        const std::string& P = product.idProduct;
        file.InsertIntoProduct(P, product.api_url, product.log_img_url, product.log_text_url,
                               product.active_services, product.active_language);
        // Ids are distinct after distinctCodes, so each product writes its map entries once. A
        // later parse overwrites the entries for the same id.
        idProduct[P] = P;
        api_url[P] = product.api_url;
        log_img_url[P] = product.log_img_url;
        log_text_url[P] = product.log_text_url;
        for (const auto& service : product.services)
            file.InsertIntoService(service.idservices, P, service.active_checks, service.active_neededFiles,
                                   service.serviceConfigs);
        for (const auto& check : product.checks)
            file.InsertIntoCheck(check.idChecks, P, check.idService_check, check.checkConfigs,
                                 check.neededFiles);
        for (const auto& text : product.checkTexts)
            file.InsertIntoTxtCheck(text.owner, P, text.key, text.language, text.text);
        // Here the text key is passed first and the owner third, the reverse of the check-text
        // call above.
        for (const auto& text : product.serviceTexts)
            file.InsertIntoTxtService(text.key, P, text.owner, text.language, text.text);
    }
}

void productParams::insertProdcut(const nlohmann::json&, const nlohmann::json&) {}

}  // namespace orvid
