#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LoadedConfiguration.h"

namespace orvid {

// The read queries of the parameter database. Each answers an empty value, never an error;
// arguments are bound as statement parameters.
class orvIdParams {
public:
    static orvIdParams& shared();

    // The stored timestamp; "0000000000" when the database cannot be read, "00000000000" when
    // nothing is stored.
    std::string getCurrentTimeStamp() const;
    // The stored timestamp (as getCurrentTimeStamp gives it) with the document product's log
    // address and the selfie service's configuration and checks, read in one statement so that
    // another process's store cannot come between them. The token is left empty.
    LoadedConfiguration getLoadedConfiguration() const;
    std::string geParamsApiUrl() const;
    // corners_color, detected_face_color, detected_text_color, text_color (always the four keys).
    std::map<std::string, std::string> getGlobalSdkParams() const;
    std::vector<std::string> getActiveServices(const std::string& idProduct) const;
    std::string getServiceConfig(const std::string& idProduct, const std::string& idService) const;
    std::string getCheckConfig(const std::string& idProduct, const std::string& idService,
                               const std::string& idCheck) const;
    std::vector<std::string> getActiveLamguages(const std::string& idProduct) const;
    std::vector<std::string> getActiveChecks(const std::string& idProduct,
                                             const std::string& idService) const;
    // The texts ordered by their number compared as text; nothing when the database cannot be read.
    std::optional<std::vector<std::string>> getServiceHmis(const std::string& idProduct,
                                                           const std::string& idSerivce,
                                                           const std::string& lang_txtService) const;
    // api_url, log_img_url, log_text_url; empty when the product has no row.
    std::map<std::string, std::string> getProductApiUrls(const std::string& idProduct) const;
    std::optional<std::vector<std::string>> getCheckHmis(const std::string& idProduct,
                                                         const std::string& lang_txtCheck,
                                                         const std::string& idcheck) const;

private:
    orvIdParams() = default;
};

}  // namespace orvid
