#pragma once
#include <map>
#include <memory>
#include <string>

#include "core/LoadedConfiguration.h"
#include "core/orvMultipartRequest.h"
#include "orvid/OrvIdDocAnalysisResult.h"

namespace orvid {

// Reports a finished document to the service: the access fields, the fields as text and the
// first image of each side, posted to the document product's log address. One-way: nothing
// waits for the answer and nothing reads it.
class OcrResultRequest {
public:
    static OcrResultRequest& shared();

    // The client every upload of the process goes through.
    orvMultipartRequest& mrequest() { return mrequest_; }

    // Starts the upload of the result to the configuration's log address, with its token, and
    // returns at once; does nothing for an absent result or when the configuration has no log
    // address for the document product.
    void dumpExtractedData(const std::shared_ptr<OrvIdDocAnalysisResult>& with,
                           const LoadedConfiguration& configuration);
    // The same with the configuration a new session would take.
    void dumpExtractedData(const std::shared_ptr<OrvIdDocAnalysisResult>& with);

    // The fields as one text: {"key": "value", ...} in ascending key order, quotes, backslashes
    // and control characters escaped as in JSON; "{:}" for no field.
    static std::string requestData(const std::map<std::string, std::string>& fields);
    // The first image of each side under "file_1", "file_2", ... in ascending side code; a side
    // without an image takes no number.
    static std::map<std::string, Image> sideImages(const OrvIdDocAnalysisResult::SideImages& images);

private:
    OcrResultRequest() = default;
    orvMultipartRequest mrequest_;
};

}  // namespace orvid
