#pragma once
#include <opencv2/core.hpp>

#include <vector>

#include "platform/image/Rect.h"
#include "platform/text/TextRecognizer.h"

namespace orvid::tesseract_reading {

// A document filmed from afar fills little of the frame and its print stands a dozen pixels tall
// or less, where Tesseract misreads letters and drops words. The part of the frame that shows any
// detail is then read enlarged (up to three times), so that its words stand about 30 pixels tall,
// where Tesseract reads best; the boxes read there are put back into the frame's own pixels. Print
// tall enough is read as it is, at no cost.
class PrintEnlargement {
public:
    // The enlargement the print needs, from the word boxes of each row the page layout found on
    // the (grey) frame; none when the print is tall enough or too few words were found to tell.
    static PrintEnlargement of(const std::vector<std::vector<Rect>>& rows, const cv::Mat& frame);

    explicit operator bool() const { return scale_ > 1; }

    // The part of the frame that shows any detail, enlarged (the frame itself when none is needed).
    cv::Mat applied(const cv::Mat& frame) const;

    // Boxes read on the enlarged part, in the frame's own pixels.
    void mapBack(std::vector<RecognizedBlock>& blocks) const;

private:
    PrintEnlargement() = default;
    PrintEnlargement(cv::Rect area, double scale) : area_(area), scale_(scale) {}

    Rect inFrame(const Rect& box) const;

    cv::Rect area_;
    double scale_ = 1;
};

}  // namespace orvid::tesseract_reading
