#include "platform/face/DlibLandmarkFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <optional>

#include "platform/base/Console.h"
#include "platform/face/DlibModels.h"
#include "platform/face/FaceMeasures.h"
#include "platform/face/FaceTracker.h"
#include "platform/face/LandmarkPlacement.h"
#include "platform/face/LevelFacePatch.h"

namespace orvid {

namespace {

constexpr const char* debianModelPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// The detector's confidence a find needs, below its own default of 0: a head turned 30 degrees
// or a blurred face behind glasses scores about 0, either side of it from one frame size to the
// next. What is found below 0.5 must also be confirmed by its landmarks (LandmarkPlacement).
constexpr double weakestFind = -0.2;

// A read-only view of the picture's pixels (grey, BGR or BGRA).
cv::Mat viewOf(const Image& picture) {
    return cv::Mat(picture.height(), picture.width(), CV_8UC(picture.channels()),
                   const_cast<std::uint8_t*>(picture.data()));
}

// The grey copy of a part of the picture that the detector scans, at the search's size: one
// gradient per pixel instead of three colours' is a fifth quicker, and finds the same faces.
cv::Mat searchCopy(const cv::Mat& part, int width, int height) {
    cv::Mat grey = part;
    if (part.channels() == 4) cv::cvtColor(part, grey, cv::COLOR_BGRA2GRAY);
    if (part.channels() == 3) cv::cvtColor(part, grey, cv::COLOR_BGR2GRAY);
    if (width == part.cols && height == part.rows) return grey;
    cv::Mat resized;
    cv::resize(grey, resized, cv::Size(width, height), 0, 0,
               width < part.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
    return resized;
}

// The part of the picture around one found face that its landmark predictions read, in the
// model's grey, and its mirror image. The model samples pixels within the face and just around
// it; a margin of a box's width on every side keeps every sample it takes, so the predictions
// are those on the whole picture without copying or mirroring the whole picture.
struct FacePatch {
    cv::Mat grey;
    cv::Mat mirror;
    int left = 0;        // the patch's left edge in the picture
    int top = 0;         // and its top edge (the mirror's too)
    int mirrorLeft = 0;  // the mirrored patch's left edge in the mirrored picture

    FacePatch(const cv::Mat& picture, const Rect& box) {
        const Rect face = box.standardized();
        const double margin = std::max(face.width, face.height);
        const Rect around =
            Rect{face.x - margin, face.y - margin, face.width + 2 * margin, face.height + 2 * margin}
                .integral()
                .intersection({0, 0, double(picture.cols), double(picture.rows)})
                .value_or(Rect{});
        left = static_cast<int>(around.x);
        top = static_cast<int>(around.y);
        mirrorLeft = picture.cols - left - static_cast<int>(around.width);
        grey = modelGrey(
            picture(cv::Rect(left, top, static_cast<int>(around.width), static_cast<int>(around.height))));
        cv::flip(grey, mirror, 1);
    }
};

// How the detector's boxes sit on the eyes of frontal photographs: about 2.4 eye distances wide
// (2.1 to 2.9), their centre half an eye distance below the middle of the eyes. A face read level
// is read in boxes of three of these sizes, and their mean taken: on a blurred face, one size
// alone moves the eyelids as much as closing them does.
constexpr std::array<double, 3> boxSidesOverEyeDistance = {2.2, 2.4, 2.6};
constexpr double boxDropOverEyeDistance = 0.5;
// The level patch is twice the widest box wide: the model reads pixels within the face and
// just around it.
constexpr double patchSideOverEyes = 2 * boxSidesOverEyeDistance.back();

class DlibLandmarkFinder : public FaceLandmarkFinder {
public:
    bool ready(std::string* problem) override {
        std::call_once(loaded_, [this] { load(); });
        if (problem) *problem = problem_;
        return problem_.empty();
    }

    std::vector<FaceLandmarks> find(const Image& upright, double searchScale,
                                    LandmarkReading reading) override {
        return search(upright, Rect{0, 0, double(upright.width()), double(upright.height())}, searchScale, {},
                      reading);
    }

    std::vector<FaceLandmarks> findWithin(const Image& upright, const Rect& area, double searchScale,
                                          const Rect& followed, LandmarkReading reading) override {
        return search(upright, area, searchScale, followed, reading);
    }

private:
    std::vector<FaceLandmarks> search(const Image& upright, const Rect& area, double searchScale,
                                      const std::optional<Rect>& followed, LandmarkReading reading) {
        if (!ready(nullptr)) {
            std::call_once(reported_,
                           [this] { consoleLog("face detector: " + problem_ + "; no face will be found"); });
            return {};
        }
        if (upright.empty() || !(searchScale > 0)) return {};
        const auto searched =
            area.integral().intersection({0, 0, double(upright.width()), double(upright.height())});
        if (!searched) return {};
        return findIn(viewOf(upright),
                      cv::Rect(static_cast<int>(searched->x), static_cast<int>(searched->y),
                               static_cast<int>(searched->width), static_cast<int>(searched->height)),
                      searchScale, followed, reading);
    }

    void load() {
        const std::string path = faceLandmarkModelPath();
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            problem_ =
                "no face landmark model at '" + path + "' (install libdlib-data or set ORVID_FACE_LANDMARKS)";
        else problem_ = models_.load(path, FaceLandmarks::count);
    }

    std::vector<FaceLandmarks> findIn(const cv::Mat& picture, const cv::Rect& area, double searchScale,
                                      const std::optional<Rect>& followed, LandmarkReading reading) {
        const int searchWidth = static_cast<int>(std::lround(area.width * searchScale));
        const int searchHeight = static_cast<int>(std::lround(area.height * searchScale));
        if (searchWidth < smallestSearchedFace / 2 || searchHeight < smallestSearchedFace / 2) return {};
        const cv::Mat searched = searchCopy(picture(area), searchWidth, searchHeight);
        std::vector<DlibDetection> found;
        {
            // The detector keeps its scan buffers between calls: one search at a time.
            std::lock_guard lock(detectorMutex_);
            found = models_.detect(searched, weakestFind);
        }
        const double toPicture = double(area.width) / searchWidth;
        std::vector<FaceLandmarks> faces;
        for (const auto& detection : found) {
            const cv::Rect& box = detection.box;
            Rect onPicture{area.x + box.x * toPicture, area.y + box.y * toPicture, box.width * toPicture,
                           box.height * toPicture};
            if (followed && FaceTracker::overlap(onPicture, *followed) >= FaceTracker::stillOverlap)
                onPicture = *followed;
            if (auto face = place(picture, onPicture, detection.confidence, reading)) faces.push_back(*face);
        }
        return faces;
    }

    // The landmarks of a found face. Read level, the eyes of a first look in the detector's box
    // place the face's level reading.
    std::optional<FaceLandmarks> place(const cv::Mat& picture, const Rect& box, double confidence,
                                       LandmarkReading reading) const {
        const FacePatch patch(picture, box);
        const LandmarkPlacement placement{
            picture.cols, [&](const Rect& at) { return predict(patch.grey, patch.left, patch.top, at); },
            [&](const Rect& at) { return predict(patch.mirror, patch.mirrorLeft, patch.top, at); }};
        if (reading != LandmarkReading::level) return placement.place(box, confidence);
        const auto first = placement.firstLook(box, confidence);
        return first ? std::optional(placeLevel(picture, *first)) : std::nullopt;
    }

    // The landmarks of a face read on it turned level (LevelFacePatch) on the eyes of `first`, in
    // the picture's pixels: the mean of the predictions in each of the boxes. The face as it is
    // when its eyes coincide.
    FaceLandmarks placeLevel(const cv::Mat& picture, const FaceLandmarks& first) const {
        const FacePoint left = leftEyeCentre(first), right = rightEyeCentre(first);
        if (!(std::hypot(right.x - left.x, right.y - left.y) >= 1)) return first;
        const LevelFacePatch patch(picture, left, right, patchSideOverEyes, boxDropOverEyeDistance);
        std::vector<FaceLandmarks> readings;
        for (double sideOverEyes : boxSidesOverEyeDistance)
            readings.push_back(predict(patch.grey(), 0, 0, patch.box(sideOverEyes)));
        FaceLandmarks face = patch.onPicture(averaged(readings));
        face.box = first.box;
        return face;
    }

    // The landmarks in a box of the picture, predicted on a patch of it whose top left corner is
    // at (left, top) of the picture.
    FaceLandmarks predict(const cv::Mat& patch, int left, int top, const Rect& box) const {
        const int minX = static_cast<int>(std::lround(box.minX()));
        const int minY = static_cast<int>(std::lround(box.minY()));
        const cv::Rect area(minX - left, minY - top, static_cast<int>(std::lround(box.maxX())) - minX,
                            static_cast<int>(std::lround(box.maxY())) - minY);
        const std::vector<cv::Point> points = models_.predict(patch, area);
        FaceLandmarks face;
        face.box = box;
        for (int i = 0; i < FaceLandmarks::count; ++i)
            face.points[i] = {double(points[i].x + left), double(points[i].y + top)};
        return face;
    }

    std::once_flag loaded_;
    std::once_flag reported_;  // a detection without models says why, once
    std::string problem_;
    DlibModels models_;  // prediction is safe from several threads at once, detection is not
    std::mutex detectorMutex_;
};

}  // namespace

std::string faceLandmarkModelPath() {
    const char* overridden = std::getenv("ORVID_FACE_LANDMARKS");
    return overridden && *overridden ? overridden : debianModelPath;
}

std::shared_ptr<FaceLandmarkFinder> sharedDlibLandmarkFinder() {
    static const auto finder = std::make_shared<DlibLandmarkFinder>();
    return finder;
}

}  // namespace orvid
