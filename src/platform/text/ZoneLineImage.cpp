#include "platform/text/ZoneLineImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/text/InkProfile.h"
#include "platform/text/TesseractLayout.h"
#include "platform/text/ZoneLineCut.h"
#include "platform/text/ZoneLineTouchingPrint.h"

namespace orvid::tesseract_reading {

namespace {

// The part of the picture under a box turned about its centre, turned level (the picture's edge
// repeated where the box leaves it). A box that is not turned is cut out as it stands.
cv::Mat levelled(const cv::Mat& grey, const layout::TiltedBox& box) {
    const int width = std::max(1, static_cast<int>(std::lround(box.length)));
    const int height = std::max(1, static_cast<int>(std::lround(box.height)));
    const double c = std::cos(box.angle), s = std::sin(box.angle);
    // Maps the strip's pixels to the picture's.
    const cv::Matx23d toPicture(c, -s, box.centreX - c * 0.5 * width + s * 0.5 * height,  //
                                s, c, box.centreY - s * 0.5 * width - c * 0.5 * height);
    cv::Mat strip;
    const int interpolation = box.angle == 0 ? cv::INTER_NEAREST : cv::INTER_LINEAR;
    cv::warpAffine(grey, strip, toPicture, cv::Size(width, height), interpolation | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    return strip;
}

// A zone line's reading crop (rows [first, first + crop.rows) of the strip) with the print beyond
// the line's own rows painted over with the paper's colour, the crop's lighter pixels.
void paintOverOtherPrint(cv::Mat& crop, int first, std::pair<int, int> ownRows, double threshold) {
    const int top = std::clamp(ownRows.first - first, 0, crop.rows);
    const int bottom = std::clamp(ownRows.second - first, top, crop.rows);
    if (top == 0 && bottom == crop.rows) return;
    const cv::Mat paperPixels = crop > threshold;
    if (cv::countNonZero(paperPixels) == 0) return;
    const cv::Scalar paper = cv::mean(crop, paperPixels);
    if (top > 0) crop.rowRange(0, top).setTo(paper);
    if (bottom < crop.rows) crop.rowRange(bottom, crop.rows).setTo(paper);
}

}  // namespace

cv::Mat zoneLineImage(const cv::Mat& grey, const layout::WordLine& line, double atStart, double atEnd) {
    const layout::TiltedBox lean =
        layout::lengthened(layout::leaningLineBox(line.box, line.angle), atStart, atEnd);
    if (lean.length < 1 || lean.height < 1) return {};
    layout::TiltedBox wide = lean;
    wide.length += 3 * lean.height + 8;
    wide.height = 2.5 * lean.height + 8;
    cv::Mat strip = levelled(grey, wide);
    const double threshold = otsuThreshold(strip);
    // A picture printed right over the line touches it from above: it goes before the line is measured.
    clearPrintStandingOnZoneLine(strip, threshold, lean.height);
    std::pair<int, int> band = layout::inkBandAround(inkPerRow(strip, threshold), strip.rows / 2);
    // No ink, or a band the size of two lines (the gap between them lost in blur): the estimate.
    auto implausible = [&] {
        return band.second <= band.first || band.second - band.first > 2 * lean.height + 4;
    };
    if (!implausible()) {
        if (const double rest = remainingSlope(strip, threshold, band, lean.length); std::abs(rest) > 0.002) {
            wide.angle += rest;
            strip = levelled(grey, wide);
            clearPrintStandingOnZoneLine(strip, threshold, lean.height);
            band = layout::inkBandAround(inkPerRow(strip, threshold), strip.rows / 2);
        }
    }
    const bool measured = !implausible();
    if (!measured) {
        const int top = static_cast<int>(std::lround(0.5 * (strip.rows - lean.height)));
        band = {top, top + static_cast<int>(std::lround(lean.height))};
    }
    const Rect crop = layout::zoneReadingCrop(band, lean.length, strip.cols, strip.rows);
    if (crop.isEmpty()) return {};
    const int first = static_cast<int>(crop.y), last = static_cast<int>(crop.maxY());
    const cv::Rect pixels(static_cast<int>(crop.x), first, static_cast<int>(crop.width), last - first);
    cv::Mat image = strip(pixels).clone();
    // A picture or a signature standing on the line leaves its lower edge in the crop's margin.
    if (measured) {
        const auto ownRows = layout::zoneLineOwnRows(inkPerRow(strip, threshold), band, {first, last});
        paintOverOtherPrint(image, first, ownRows, threshold);
    }
    return image;
}

std::vector<layout::WordLine> longInkBands(const cv::Mat& grey) {
    constexpr double leastThickness = 6;
    constexpr double steepest = 15 * std::numbers::pi / 180;
    cv::Mat ink;
    cv::adaptiveThreshold(grey, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 31, 15);
    const int reach = std::max(9, grey.cols / 90);
    cv::morphologyEx(ink, ink, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(reach, 1)));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(ink, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<layout::WordLine> bands;
    for (const auto& contour : contours) {
        const cv::RotatedRect turned = cv::minAreaRect(contour);
        cv::Point2f corners[4];
        turned.points(corners);
        // The longer of two neighbouring sides runs along the band.
        cv::Point2f along = corners[1] - corners[0], across = corners[2] - corners[1];
        if (cv::norm(across) > cv::norm(along)) std::swap(along, across);
        const double length = cv::norm(along), thickness = cv::norm(across);
        const double angle = layout::slopeAngle(0, 0, along.x, along.y);
        if (thickness < leastThickness || length < 0.25 * grey.cols || std::abs(angle) > steepest) continue;
        const cv::Rect upright = cv::boundingRect(contour);
        bands.push_back(
            {{double(upright.x), double(upright.y), double(upright.width), double(upright.height)},
             {},
             angle});
    }
    return bands;
}

}  // namespace orvid::tesseract_reading
