#pragma once
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "platform/text/TextRecognizer.h"

namespace orvid {

// Tesseract's page layout often finds no line at all in a crop of a line or a few lines whose print
// comes to within a few pixels of its edges, such as a line cut tight out of a page. Such a picture
// is read inside a border of its own paper's brightness, half its text's height wide, and the boxes
// read are put back into the picture's own pixels. Pages and frames (taller than a few lines), print
// with paper enough around it and pictures in a dark surround are read as they are.
class PageMargin {
public:
    // The border a grey (8-bit, one channel) picture needs: none unless it is a crop of a few lines
    // with too little paper around the print.
    static PageMargin forPage(const cv::Mat& grey);

    // Pixels added on every side; 0 when the picture is read as it is.
    int border() const { return border_; }
    // The brightness the border is filled with.
    int fill() const { return fill_; }

    // The picture with the border around it (the picture itself when no border is needed).
    cv::Mat added(const cv::Mat& grey) const;

    // Boxes read on the bordered picture, in the picture's own pixels (kept inside it).
    std::vector<RecognizedBlock> removed(std::vector<RecognizedBlock> blocks) const;
    std::optional<std::vector<RecognizedBlock>> removed(
        std::optional<std::vector<RecognizedBlock>> blocks) const;

private:
    PageMargin(int border, int fill, cv::Size size) : border_(border), fill_(fill), size_(size) {}
    Rect inPicture(const Rect& box) const;

    int border_ = 0;
    int fill_ = 255;
    cv::Size size_;
};

}  // namespace orvid
