#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "OutputFolder.h"
#include "ScreenHost.h"
#include "orvid/OrvIdDocAnalysisResult.h"

namespace orvid::cli {

// What to scan and from where: a camera, one clip of the whole document, or one picture or clip
// per side, shown in turn as each side is read. A file's frames are each read when the screen is
// ready for them (a picture up to 60 times), so that a file gives the same answer on any machine;
// `realtime` plays them as a camera films instead (a picture for up to 20 seconds), dropping the
// frames the screen is busy for.
struct DocumentScanRequest {
    std::string type;
    std::string lang = "fra";
    std::optional<std::string> camera;
    std::vector<std::string> files;
    bool realtime = false;
};

struct DocumentScanOutcome {
    std::shared_ptr<OrvIdDocAnalysisResult> result;  // the delivered document, or null
    nlohmann::json files;                            // its images as written: sideImages, facePhotos
    std::string failure;                             // why there is none, in one line
    bool refused = false;                            // the builder refused the request (a usage error)
};

// Runs the document screen, shown through the host, until it delivers or its input runs out.
// The library must be configured. A progress line goes to standard error when it is a terminal.
// The side images and face photos are written into the folder once the result is complete, before
// its data is uploaded: when they cannot all be, none is left, nothing is uploaded, and the
// outcome has no result and says why.
DocumentScanOutcome scanDocument(ScreenHost& host, const DocumentScanRequest& request, OutputFolder& folder);

// Describes the delivered result as {"documentType", "fields", "sideImages", "facePhotos",
// "uploaded"}.
nlohmann::json documentJson(const DocumentScanOutcome& outcome, bool uploaded);
// Why the service did not accept the upload of the extracted data, in one line; nothing when it
// did (waits for its answer a while).
std::optional<std::string> uploadProblem();
// Why the face matching answer is not a success, in one line; nothing when it is.
std::optional<std::string> matchingProblem(const std::string& answer);

}  // namespace orvid::cli
