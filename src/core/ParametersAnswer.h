#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/LoadedConfiguration.h"
#include "core/productParams.h"

namespace orvid {

// A new configuration from the parameters service (its response_data), read and checked whole
// before the database is touched.
struct ParametersAnswer {
    // The one row of the SdkSetting table, in column order.
    std::string timestamp, UpgradeType, shouldIUpgrade, defaultLanguage, get_parameters_url, last_update,
        corners_color, detected_face_color, detected_text_color, text_color;
    std::vector<ProductRows> products;

    // Colour stored for a colour the answer does not give.
    static constexpr const char* kMissingColor = "#CD5C5C";

    // Nothing when a key is missing or of another type; `problem` then says which.
    static std::optional<ParametersAnswer> read(const nlohmann::json& responseData, std::string& problem);

    // An integer as its decimal text, or a text of decimal digits (an optional leading "-")
    // unchanged; nothing for anything else.
    static std::optional<std::string> integerText(const nlohmann::json& value);

    // The answer with each plain-http address for a host that is not this machine (the
    // parameters address, the products' addresses and a service's "matching_multiple_api_url")
    // replaced by the address stored before for the same use when that one is safe, else by ""
    // (the built-in address, or nothing sent). One console line per address refused. The access
    // token and the document data travel to these addresses, so the service cannot downgrade them.
    ParametersAnswer withSafeAddresses() const;

    // Empties the six tables and writes the answer, its addresses made safe, as one transaction.
    // The configuration as stored (read back inside the transaction, without the token); nothing
    // (database as it was) when it could not be written.
    std::optional<LoadedConfiguration> store() const;
};

}  // namespace orvid
