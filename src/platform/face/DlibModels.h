#pragma once
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace orvid {

// A face dlib's detector found: its box in the scanned picture and how sure it is.
struct DlibDetection {
    cv::Rect box;
    double confidence = 0;
};

// dlib's HOG frontal face detector and its 68-point shape predictor behind a plain interface.
// Their heavy templates are compiled in this one file, which the sanitizer builds compile
// optimised and uninstrumented: instrumented, the detector's scan takes seconds a frame.
class DlibModels {
public:
    DlibModels();
    ~DlibModels();
    DlibModels(const DlibModels&) = delete;
    DlibModels& operator=(const DlibModels&) = delete;

    // Reads the shape predictor and builds the detector. Empty when it worked, otherwise why not.
    std::string load(const std::string& predictorPath, int expectedParts);

    // The faces in a grey picture scoring at least weakest. One call at a time: the detector keeps
    // its scan buffers between calls.
    std::vector<DlibDetection> detect(const cv::Mat& grey, double weakest);

    // The predictor's points for the face in box (inclusive of its last row and column), in the
    // grey picture's coordinates. Safe from several threads at once.
    std::vector<cv::Point> predict(const cv::Mat& grey, const cv::Rect& box) const;

private:
    struct Models;
    std::unique_ptr<Models> models_;
};

}  // namespace orvid
