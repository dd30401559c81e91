#pragma once
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "OutputFolder.h"
#include "ScreenHost.h"
#include "orvid/OrvIdFaceRecResult.h"
#include "orvid/orvIdFacePhoto.h"

namespace orvid::cli {

// Whom to film and from where: a camera, a video, or pictures (each held three seconds, 90
// frames), with the document's face photos to match the selfie against. A file's frames are each
// judged when the screen is ready for them, so that a file gives the same answer on any machine;
// `realtime` plays them as a camera films instead, dropping the frames the screen is busy for.
struct SelfieRequest {
    std::string lang = "fra";
    std::optional<std::string> camera;
    std::vector<std::string> files;
    FacePhotoMap photos;
    bool realtime = false;
};

struct SelfieOutcome {
    std::shared_ptr<OrvIdFaceRecResult> result;  // set when the challenge passed and the answer came
    bool livenessFailed = false;                 // the challenge failed
    std::map<std::string, bool> moves;           // the moves presented: "01_1" -> passed
    std::optional<std::string> selfieFile;       // where the selfie was written
    bool notWritten = false;                     // the selfie could not be written: nothing was sent
    std::string failure;                         // why there is no result or it was not sent, in one line
    bool refused = false;                        // the builder refused the request (a usage error)
};

// Runs the selfie screen, shown through the host, until the matching answer is delivered, the
// challenge fails or the input runs out. The library must be configured. The selfie is written
// into the folder as "selfie.jpg" once the challenge has passed, before the matching request is
// sent: when it cannot be, nothing of it is left and nothing is sent (notWritten, and why).
SelfieOutcome captureSelfie(ScreenHost& host, const SelfieRequest& request, OutputFolder& folder);

// Describes the outcome as {"liveness", "moves", "matching", "selfie"}.
nlohmann::json selfieJson(const SelfieOutcome& outcome);

// The face photos of a folder, the face-N.jpg files `orvid scan` writes, in the order of N, as one
// list: the first OrvIdDocAnalysisResult::kMostFacePhotos of them, each scaled down as a frame is
// (to kMaxWorkingPixels); `leftOut` says which others were left out. Nothing, with the error, when
// the folder cannot be read, holds none, or a photo kept cannot be read.
struct FolderPhotos {
    FacePhotoMap photos;
    std::string leftOut;  // one line; empty when every face photo is kept
};
std::optional<FolderPhotos> facePhotosIn(const std::string& folder, std::string& error);
// The face photos of a delivered document.
FacePhotoMap facePhotosOf(const std::vector<orvIdFacePhoto>& photos);

// The sandbox control that makes it configure exactly these selfie moves (codes "01".."05"),
// all of them to pass; nothing, with the error, for a list that is not made of move codes.
std::optional<nlohmann::json> movesControl(const std::string& moves, std::string& error);

}  // namespace orvid::cli
