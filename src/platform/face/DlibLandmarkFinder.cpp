#include "platform/face/DlibLandmarkFinder.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "platform/Console.h"
#include "platform/face/LandmarkPlacement.h"

namespace orvid {

namespace {

constexpr const char* debianModelPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// The detector's confidence a find needs, below its own default of 0: a head turned 30 degrees
// or a blurred face behind glasses scores about 0, either side of it from one frame size to the
// next. What is found below 0.5 must also be confirmed by its landmarks (LandmarkPlacement).
constexpr double weakestFind = -0.2;

// A picture the searches can read: 8-bit grey or BGR (an alpha channel is dropped).
cv::Mat searchablePicture(const Image& picture) {
    const cv::Mat view(picture.height(), picture.width(), CV_8UC(picture.channels()),
                       const_cast<std::uint8_t*>(picture.data()));
    if (picture.channels() != 4) return view;
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// The grey copy of the picture the detector scans, at the search's size: one gradient per pixel
// instead of three colours' is a fifth quicker, and finds the same faces.
cv::Mat searchCopy(const cv::Mat& picture, int width, int height) {
    cv::Mat grey = picture;
    if (picture.channels() == 3) cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
    if (width == picture.cols && height == picture.rows) return grey;
    cv::Mat resized;
    cv::resize(grey, resized, cv::Size(width, height), 0, 0,
               width < picture.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
    return resized;
}

class DlibLandmarkFinder : public FaceLandmarkFinder {
public:
    bool ready(std::string* problem) override {
        std::call_once(loaded_, [this] { load(); });
        if (problem) *problem = problem_;
        return problem_.empty();
    }

    std::vector<FaceLandmarks> find(const Image& upright, double searchScale) override {
        if (!ready(nullptr)) {
            std::call_once(reported_,
                           [this] { consoleLog("face detector: " + problem_ + "; no face will be found"); });
            return {};
        }
        if (upright.empty() || !(searchScale > 0)) return {};
        const cv::Mat picture = searchablePicture(upright);
        return picture.channels() == 1 ? findIn<unsigned char>(picture, searchScale)
                                       : findIn<dlib::bgr_pixel>(picture, searchScale);
    }

private:
    void load() {
        const std::string path = faceLandmarkModelPath();
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            problem_ =
                "no face landmark model at '" + path + "' (install libdlib-data or set ORVID_FACE_LANDMARKS)";
        } else {
            try {
                dlib::deserialize(path) >> predictor_;
                detector_ = dlib::get_frontal_face_detector();
                if (predictor_.num_parts() != FaceLandmarks::count)
                    problem_ = "'" + path + "' is not a 68-point face landmark model";
            } catch (const std::exception&) {
                problem_ = "cannot read the face landmark model '" + path + "'";
            }
        }
    }

    template <typename Pixel>
    std::vector<FaceLandmarks> findIn(const cv::Mat& picture, double searchScale) {
        const int searchWidth = static_cast<int>(std::lround(picture.cols * searchScale));
        const int searchHeight = static_cast<int>(std::lround(picture.rows * searchScale));
        if (searchWidth < smallestSearchedFace / 2 || searchHeight < smallestSearchedFace / 2) return {};
        const cv::Mat searched = searchCopy(picture, searchWidth, searchHeight);
        std::vector<dlib::rect_detection> found;
        {
            // The detector keeps its scan buffers between calls: one search at a time.
            std::lock_guard lock(detectorMutex_);
            detector_(dlib::cv_image<unsigned char>(searched), found, weakestFind);
        }
        if (found.empty()) return {};

        cv::Mat mirror;
        cv::flip(picture, mirror, 1);
        const dlib::cv_image<Pixel> onPicture(picture), onMirror(mirror);
        const LandmarkPlacement placement{picture.cols,
                                          [&](const Rect& box) { return predict(onPicture, box); },
                                          [&](const Rect& box) { return predict(onMirror, box); }};
        const double toPicture = double(picture.cols) / searchWidth;
        std::vector<FaceLandmarks> faces;
        for (const auto& detection : found) {
            const dlib::rectangle& box = detection.rect;
            const Rect onPictureBox{box.left() * toPicture, box.top() * toPicture, box.width() * toPicture,
                                    box.height() * toPicture};
            if (auto face = placement.place(onPictureBox, detection.detection_confidence))
                faces.push_back(*face);
        }
        return faces;
    }

    template <typename Pixel>
    FaceLandmarks predict(const dlib::cv_image<Pixel>& image, const Rect& box) const {
        const dlib::rectangle area(std::lround(box.minX()), std::lround(box.minY()),
                                   std::lround(box.maxX()) - 1, std::lround(box.maxY()) - 1);
        const dlib::full_object_detection shape = predictor_(image, area);
        FaceLandmarks face;
        face.box = box;
        for (int i = 0; i < FaceLandmarks::count; ++i)
            face.points[i] = {double(shape.part(i).x()), double(shape.part(i).y())};
        return face;
    }

    std::once_flag loaded_;
    std::once_flag reported_;  // a detection without models says why, once
    std::string problem_;
    dlib::shape_predictor predictor_;  // const use only: safe from several threads at once
    std::mutex detectorMutex_;
    dlib::frontal_face_detector detector_;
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
