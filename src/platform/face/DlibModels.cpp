/*
 * Wraps dlib's face detector and shape predictor so that only this file includes dlib. The models
 * sit behind a pointer to a type defined here; load() must succeed before detect() or predict()
 * are used. detect() turns dlib's scored rectangles into OpenCV boxes with their confidence, and
 * predict() turns an OpenCV box into dlib's inclusive rectangle and returns the predicted points
 * in order.
 */
#include "platform/face/DlibModels.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv.h>

namespace orvid {

struct DlibModels::Models {
    dlib::shape_predictor predictor;  // const use only
    dlib::frontal_face_detector detector;
};

DlibModels::DlibModels() : models_(std::make_unique<Models>()) {}
// Defaulted here, where Models is complete, so the unique_ptr can delete it.
DlibModels::~DlibModels() = default;

std::string DlibModels::load(const std::string& predictorPath, int expectedParts) {
    try {
        dlib::deserialize(predictorPath) >> models_->predictor;
        models_->detector = dlib::get_frontal_face_detector();
    } catch (const std::exception&) {
        return "cannot read the face landmark model '" + predictorPath + "'";
    }
    // A model with another part count, say 5 when 68 are expected, is refused.
    if (static_cast<int>(models_->predictor.num_parts()) != expectedParts)
        return "'" + predictorPath + "' is not a " + std::to_string(expectedParts) + "-point face landmark model";
    return {};
}

std::vector<DlibDetection> DlibModels::detect(const cv::Mat& grey, double weakest) {
    std::vector<dlib::rect_detection> found;
    // The picture must be single-channel 8-bit, as cv_image<unsigned char> reads it.
    models_->detector(dlib::cv_image<unsigned char>(grey), found, weakest);
    std::vector<DlibDetection> detections;
    for (const auto& detection : found) {
        const dlib::rectangle& box = detection.rect;
        detections.push_back({cv::Rect(static_cast<int>(box.left()), static_cast<int>(box.top()),
                                       static_cast<int>(box.width()), static_cast<int>(box.height())),
                              detection.detection_confidence});
    }
    return detections;
}

std::vector<cv::Point> DlibModels::predict(const cv::Mat& grey, const cv::Rect& box) const {
    // dlib's right and bottom are inclusive: x 10, width 20 gives right 29.
    const dlib::rectangle area(box.x, box.y, box.x + box.width - 1, box.y + box.height - 1);
    const dlib::full_object_detection shape = models_->predictor(dlib::cv_image<unsigned char>(grey), area);
    std::vector<cv::Point> points;
    for (unsigned long i = 0; i < shape.num_parts(); ++i)
        points.emplace_back(static_cast<int>(shape.part(i).x()), static_cast<int>(shape.part(i).y()));
    return points;
}

}  // namespace orvid
