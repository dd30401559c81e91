#include "platform/text/TesseractRecognizer.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <utility>

#include "platform/base/Console.h"
#include "platform/image/ImageCv.h"
#include "platform/text/LineNoise.h"
#include "platform/text/PageLayout.h"
#include "platform/text/PageMargin.h"
#include "platform/text/RecognizerPool.h"
#include "platform/text/RecognizerShelf.h"
#include "platform/text/SingleLanguageEngines.h"
#include "platform/text/TesseractBlocks.h"
#include "platform/text/TesseractLayout.h"
#include "platform/text/ZoneLineCut.h"
#include "platform/text/ZoneLineRawReading.h"
#include "platform/text/ZoneLineTouchingPrint.h"

namespace orvid {

namespace {

namespace layout = tesseract_layout;

// Short texts the page layout misses are rare; past this many a frame is noise, not a card.
constexpr std::size_t maxSparseLines = 24;
// Lines found by the second look must read this well to be taken.
constexpr float minSparseConfidence = 50;
// Fewer pixels than this in height is not a line of text.
constexpr double minLineHeight = 6;
// A line found by the second look is new when at most this share of it was read already.
constexpr double maxCoveredShare = 0.25;
// The widest badly read short text, as a share of the frame's width, that is read again enlarged.
constexpr double maxEnlargedShare = 1.0 / 3;

std::string trimmed(const std::string& value) {
    const auto first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

std::string textOf(tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
    std::unique_ptr<char[]> text(it.GetUTF8Text(level));
    return text ? trimmed(text.get()) : std::string();
}

Rect boxOf(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level) {
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!it.BoundingBox(level, &left, &top, &right, &bottom)) return {};
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
            static_cast<double>(bottom - top)};
}

double baselineAngle(const tesseract::PageIterator& it) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2)) return 0;
    return layout::slopeAngle(x1, y1, x2, y2);
}

bool holdsNoText(tesseract::PolyBlockType type) {
    switch (type) {
        case tesseract::PT_FLOWING_IMAGE:
        case tesseract::PT_HEADING_IMAGE:
        case tesseract::PT_PULLOUT_IMAGE:
        case tesseract::PT_HORZ_LINE:
        case tesseract::PT_VERT_LINE:
        case tesseract::PT_NOISE: return true;
        default: return false;
    }
}

// The words of the last recognition, grouped by the layout's blocks and lines.
std::vector<layout::WordBlock> readWords(tesseract::TessBaseAPI& api) {
    std::vector<layout::WordBlock> blocks;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return blocks;
    bool blockPending = true, linePending = true;
    Rect lineBox;
    double lineAngle = 0;
    it->Begin();
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) blockPending = true;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            linePending = true;
            lineBox = boxOf(*it, tesseract::RIL_TEXTLINE);
            lineAngle = baselineAngle(*it);
        }
        if (holdsNoText(it->BlockType())) continue;
        std::string text = textOf(*it, tesseract::RIL_WORD);
        if (text.empty()) continue;
        if (blockPending || blocks.empty()) {
            blocks.emplace_back();
            blockPending = false;
            linePending = true;
        }
        if (linePending || blocks.back().lines.empty()) {
            blocks.back().lines.push_back({lineBox, {}, lineAngle});
            linePending = false;
        }
        blocks.back().lines.back().words.push_back(
            {std::move(text), boxOf(*it, tesseract::RIL_WORD), it->Confidence(tesseract::RIL_WORD)});
    } while (it->Next(tesseract::RIL_WORD));
    return blocks;
}

std::string joinedWords(const layout::WordLine& line) {
    std::string text;
    for (const auto& word : line.words) text += (text.empty() ? "" : " ") + word.text;
    return text;
}

bool readsWell(const layout::WordLine& line) {
    if (line.words.empty()) return false;
    float confidence = 0;
    bool alphanumeric = false;
    for (const auto& word : line.words) {
        confidence += word.confidence;
        alphanumeric =
            alphanumeric || std::any_of(word.text.begin(), word.text.end(), layout::isLetterOrDigit);
    }
    return alphanumeric && confidence / static_cast<float>(line.words.size()) >= minSparseConfidence;
}

// Tesseract's OpenMP workers spin for CPU time: on a busy machine one frame then takes a minute
// instead of a third of a second, and on an idle one they gain nothing. Unless the settings ask
// for them, recognitions run on the calling thread alone (this touches that thread only).
void keepOpenMpOffThisThread() {
    using SetMaxActiveLevels = void (*)(int);
    static const auto setMaxActiveLevels =
        reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaxActiveLevels) setMaxActiveLevels(0);
}

// OpenBLAS, under OpenCV's linear algebra, shares each call out to a thread per core whose
// workers then spin in sched_yield: a third of a one-picture run's CPU time, for matrices a few
// elements wide. The readings already run side by side, so its calls keep to the calling thread.
void keepBlasOnOneThread() {
    using SetNumThreads = void (*)(int);
    const auto setNumThreads = reinterpret_cast<SetNumThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
    if (setNumThreads) setNumThreads(1);
}

// Divides the picture by an estimate of the paper's brightness (the print closed away at a
// quarter of the size), so that a card half in shadow thresholds like an evenly lit one. Dark
// surroundings are not stretched into noise.
cv::Mat flattenedLighting(const cv::Mat& grey) {
    if (std::min(grey.rows, grey.cols) < 32) return grey;
    constexpr double scale = 0.25;
    cv::Mat small, background, flat;
    cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    const int kernel = std::max(3, static_cast<int>(std::max(31, grey.rows / 12) * scale) | 1);
    cv::morphologyEx(small, background, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kernel, kernel)));
    cv::resize(background, background, grey.size(), 0, 0, cv::INTER_LINEAR);
    background = cv::max(background, 64);
    cv::divide(grey, background, flat, 255.0);
    return flat;
}

// The picture with its light greys darkened (each brightness cubed, on a scale of 0 to 1), so
// that pale print stands out from the paper: 200 becomes 123, white stays white.
cv::Mat darkened(const cv::Mat& grey) {
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i) table.at<uchar>(i) = cv::saturate_cast<uchar>(std::pow(i / 255.0, 3) * 255);
    cv::Mat dark;
    cv::LUT(grey, table, dark);
    return dark;
}

// The picture, or a copy of it made smaller to the pixels of a 1080p frame when it has far more
// (a page scanned at 150 dpi is left as it is).
cv::Mat copyOfAtMost1080p(const cv::Mat& grey) {
    constexpr double mostPixels = 1920.0 * 1080.0;
    constexpr double leastShrink = 0.8;
    const double fit = std::sqrt(mostPixels / static_cast<double>(grey.total()));
    if (fit > leastShrink) return grey;
    cv::Mat copy;
    cv::resize(grey, copy, cv::Size(), fit, fit, cv::INTER_AREA);
    return copy;
}

// Sets a one-channel picture in the recognizer.
void setPicture(tesseract::TessBaseAPI& api, const cv::Mat& picture) {
    api.SetImage(picture.data, picture.cols, picture.rows, 1, static_cast<int>(picture.step));
}

cv::Mat greyOf(const Image& image) {
    cv::Mat mat = toMat(image);
    if (mat.channels() == 3) cv::cvtColor(mat, mat, cv::COLOR_BGR2GRAY);
    else if (mat.channels() == 4) cv::cvtColor(mat, mat, cv::COLOR_BGRA2GRAY);
    return mat;
}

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

// Dark pixels, dark being darker than the given threshold, summed over each row (`intoOne` 1,
// cv::reduce's dimension) or over each column (0).
std::vector<double> inkSums(const cv::Mat& strip, double threshold, int intoOne) {
    cv::Mat ink;
    cv::threshold(strip, ink, threshold, 1, cv::THRESH_BINARY_INV);
    cv::Mat sums;
    cv::reduce(ink, sums, intoOne, cv::REDUCE_SUM, CV_64F);
    return std::vector<double>(sums.begin<double>(), sums.end<double>());
}

std::vector<double> inkPerRow(const cv::Mat& strip, double threshold) { return inkSums(strip, threshold, 1); }

double otsuThreshold(const cv::Mat& strip) {
    cv::Mat ignored;
    return cv::threshold(strip, ignored, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
}

std::vector<double> inkPerColumn(const cv::Mat& strip, double threshold) {
    return inkSums(strip, threshold, 0);
}

// Where a word's print lies: the band of ink rows across its box's columns, and the columns of
// ink that run on from its box in that band up to the blank before the next word. A blurred word
// can have a box smaller than its print.
Rect printOfWord(const Rect& wordBox, const cv::Mat& grey) {
    const Rect box = wordBox.standardized();
    const double h = box.height;
    const Rect window = Rect{box.x - 4 * h, box.y - h, box.width + 8 * h, 3 * h}
                            .integral()
                            .intersection(Rect{0, 0, double(grey.cols), double(grey.rows)})
                            .value_or(Rect{});
    if (window.width < 2 || window.height < 2) return box;
    const cv::Mat strip = grey(cv::Rect(int(window.x), int(window.y), int(window.width), int(window.height)));
    const double threshold = otsuThreshold(strip);
    const int boxFirst = std::clamp(int(box.minX() - window.x), 0, strip.cols - 1);
    const int boxLast = std::clamp(int(std::ceil(box.maxX() - window.x)), boxFirst + 1, strip.cols);
    const auto rows = layout::inkBandAround(inkPerRow(strip.colRange(boxFirst, boxLast), threshold),
                                            int(box.midY() - window.y));
    if (rows.second - rows.first < 2) return box;
    const int maxBlank = std::max(1, (rows.second - rows.first) / 2);
    const auto columns = layout::inkRunAround(
        inkPerColumn(strip.rowRange(rows.first, rows.second), threshold), {boxFirst, boxLast}, maxBlank);
    return {window.x + columns.first, window.y + rows.first, double(columns.second - columns.first),
            double(rows.second - rows.first)};
}

// Neighbouring words whose boxes (nearly) meet are given the blank the picture shows between
// them: a blurred frame's boxes reach into it and the words would read as one.
void fitWordGapsToInk(layout::WordLine& line, const cv::Mat& grey) {
    constexpr double nearlyMeetPerHeight = 0.2;
    layout::Word* previous = nullptr;
    for (auto& word : line.words) {
        if (layout::isBlank(word.text)) continue;
        if (previous) {
            const Rect a = previous->box.standardized(), b = word.box.standardized();
            const double gap = b.minX() - a.maxX();
            const double top = std::max({a.minY(), b.minY(), 0.0});
            const double bottom = std::min({a.maxY(), b.maxY(), double(grey.rows)});
            const double first = std::max(a.minX(), 0.0), last = std::min(b.maxX(), double(grey.cols));
            if (gap >= 0 && gap < nearlyMeetPerHeight * std::min(a.height, b.height) && bottom - top >= 2 &&
                last - first >= 2) {
                const cv::Rect pixels(int(first), int(top), int(last) - int(first), int(bottom) - int(top));
                const cv::Mat strip = grey(pixels);
                layout::fitInnerEdgesToBlank(*previous, word, inkPerColumn(strip, otsuThreshold(strip)),
                                             pixels.x);
            }
        }
        previous = &word;
    }
}

// How a line of print in the box rises (rise over run): from the middle of its ink in the box's
// first third to the middle of its ink in the last third. Nothing when a third holds no ink.
std::optional<double> inkRise(const cv::Mat& grey, const Rect& box) {
    const cv::Rect pixels = cv::Rect(static_cast<int>(box.x), static_cast<int>(box.y),
                                     static_cast<int>(box.width), static_cast<int>(box.height)) &
                            cv::Rect(0, 0, grey.cols, grey.rows);
    if (pixels.width < 9 || pixels.height < 3) return std::nullopt;
    const cv::Mat area = grey(pixels);
    const double threshold = otsuThreshold(area);
    const int third = area.cols / 3;
    const std::vector<double> left = inkPerRow(area.colRange(0, third), threshold);
    const std::vector<double> right = inkPerRow(area.colRange(area.cols - third, area.cols), threshold);
    auto holdsInk = [](const std::vector<double>& rows) {
        return std::accumulate(rows.begin(), rows.end(), 0.0) > 0;
    };
    if (!holdsInk(left) || !holdsInk(right)) return std::nullopt;
    const std::pair<int, int> rows{0, area.rows};
    return (layout::inkCentreRow(right, rows) - layout::inkCentreRow(left, rows)) / (area.cols - third);
}

// What is left of the line's slope in a levelled strip: the rise of its band of ink from the
// line's first third to its last, in radians. Print standing on the line (a picture's edge) is
// left out: it would pull a third's middle away from the line.
double remainingSlope(const cv::Mat& strip, double threshold, std::pair<int, int> band, double lineLength) {
    const int margin = (band.second - band.first) / 2 + 1;
    const std::pair<int, int> around{band.first - margin, band.second + margin};
    const std::pair<int, int> rows = layout::zoneLineOwnRows(inkPerRow(strip, threshold), band, around);
    const int third = std::max(1, static_cast<int>(lineLength / 3));
    const int left = std::max(0, static_cast<int>(0.5 * (strip.cols - lineLength)));
    const int right = std::min(strip.cols, left + static_cast<int>(lineLength));
    if (right - left < 3 * third) return 0;
    const double leftRow =
        layout::inkCentreRow(inkPerRow(strip.colRange(left, left + third), threshold), rows);
    const double rightRow =
        layout::inkCentreRow(inkPerRow(strip.colRange(right - third, right), threshold), rows);
    return std::atan2(rightRow - leftRow, static_cast<double>(right - left - third));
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

// One zone line, turned level when the page leans and cut to the margins the zone model reads
// best with: an upright cut of a leaning line takes in the neighbouring zone line too. The
// layout's slope of a line can be off by a degree: what is left of it is measured on the levelled
// strip and the strip levelled again. Its height is measured on the level strip too.
// The line may be lengthened at its ends first (by lengths in pixels along the line).
cv::Mat zoneLineImage(const cv::Mat& grey, const layout::WordLine& line, double atStart = 0,
                      double atEnd = 0) {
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

// Long thin bands of print: the ink closed along the rows, so that the characters of a line
// (leaning a little or not) join, and each band's turned box with its upright box and slope.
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

bool zoneModelFileExists(const RecognizerConfig::Settings& settings) {
    if (settings.mrzModel.empty()) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(settings.mrzDataPath) / (settings.mrzModel + ".traineddata"), error);
}

// Where a second look's line was found: by the sparse layout of the frame as it is, or of a darkened copy.
struct SparseLine {
    Rect box;
    double angle = 0;
};

// The ways a line found by the second look is read, each tried when the one before reads badly.
enum class CandidateReading { asLine, asRawLine, enlarged };
constexpr std::size_t readingKinds = std::size_t(CandidateReading::enlarged) + 1;

// A line of the page layout that may be a zone line, read with the zone model beside the page's
// pieces; its own pieces are read only when the model does not take it.
struct ZoneReadAhead {
    Rect box;
    double angle = 0;
    std::size_t line = 0;             // in the layout's lines
    std::optional<std::string> text;  // none: not read (no zone model)
    int confidence = 0;               // the zone model's, 0..100
};

// What the zone model makes of a textured background or a picture scores 0 or 1.
constexpr int minZoneConfidence = 10;

// At most this many of the page layout's longest lines are read ahead as zone lines: a zone has three.
constexpr std::size_t mostZoneLinesReadAhead = 3;

class TesseractRecognizer final : public TextRecognizer {
public:
    // A recognizer of more than one thread reads a frame's lines with instances of its own, one per
    // further thread, each with its own Tesseract engines. Each further thread loads its own
    // instance, side by side with the others and with this one: the recognizer is ready once this
    // instance is, and the others join the reading as they become ready.
    TesseractRecognizer(RecognizerConfig::Settings settings, int threads)
        : settings_(std::move(settings)), zoneModelPresent_(zoneModelFileExists(settings_)) {
        if (threads > 1) startHelpers(threads);
        ready_ = loadGeneralModel(general_, settings_.languageList());
        if (!ready_) {
            consoleLog(
                "text recognizer: cannot load the models \"" + settings_.languageList() + "\" from " +
                (settings_.dataPath.empty() ? std::string("Tesseract's data folder") : settings_.dataPath));
            pool_.reset();
        }
    }

    std::optional<std::vector<RecognizedBlock>> process(const Image& image) override {
        std::lock_guard lock(mutex_);
        if (!ready_) return std::nullopt;
        if (image.empty()) return std::vector<RecognizedBlock>{};
        if (!settings_.parallel) keepOpenMpOffThisThread();
        cv::Mat grey = greyOf(image);
        if (settings_.flattenLighting) grey = flattenedLighting(grey);

        // A line or a few cut tight out of a page give the page layout little or no line: such a
        // crop is read inside a border of its own paper. Frames and pages are read as they are.
        const PageMargin margin = PageMargin::forPage(grey);
        return margin.removed(readFrame(margin.added(grey)));
    }

    void setFocus(RecognitionFocus focus) override {
        std::lock_guard lock(mutex_);
        focus_ = focus;
    }

    void setAnchors(std::vector<std::string> anchors) override {
        std::lock_guard lock(mutex_);
        anchors_ = std::move(anchors);
    }

private:
    // One reading of a grey frame: its zone lines alone when they are the focus, else its page.
    std::optional<std::vector<RecognizedBlock>> readFrame(const cv::Mat& grey) {
        if (focus_ == RecognitionFocus::zoneLines && zoneReady()) return readZoneLinesOnly(grey);
        // A frame of more pixels than the recognizer needs is laid out on a smaller copy, and read
        // on it when its print stands tall enough there; otherwise at its own size.
        cv::Mat reading = copyOfAtMost1080p(grey);
        std::vector<std::vector<Rect>> rows = layoutWordRows(reading, pageMode());
        if (reading.cols != grey.cols && !layout::printReadsWell(rows)) {
            reading = grey;
            rows = layoutWordRows(reading, pageMode());
        }
        const double slope = levelPage(reading, rows);
        // A frame left as it was keeps the page layout found on it: it is not found twice.
        auto blocks = readEverything(reading, slope == 0);
        if (blocks && slope != 0) putBack(*blocks, slope, reading);
        if (blocks && reading.cols != grey.cols)
            scaleBack(*blocks, double(grey.cols) / reading.cols, double(grey.rows) / reading.rows);
        return blocks;
    }

    // Tesseract parts the lines of a page leaning by a degree or more badly when they lie close
    // (a line's end is read with the line below): a leaning frame is turned level first. Returns
    // the page's slope (radians) when the frame was turned, otherwise 0 (the page layout found on
    // the frame is then kept when that layout told the slope).
    // The rows are those the page layout found on the frame (at any scale: a slope has none).
    double levelPage(cv::Mat& grey, const std::vector<std::vector<Rect>>& rows) {
        constexpr double leastSlope = std::numbers::pi / 180;
        std::optional<double> slope = layout::pageSlope(rows);
        if (!slope) {
            // A blurred card filling much of the frame can be taken for a picture by the page
            // layout, which then finds no rows: the sparse layout still finds the card's texts.
            const auto sparseRows = layoutWordRows(grey, tesseract::PSM_SPARSE_TEXT);
            slope = layout::pageSlope(sparseRows);
            // Blur can run each line's words together into one: their ink tells the lines' slope.
            if (!slope)
                slope = layout::pageSlope(sparseRows, [&](const Rect& word) { return inkRise(grey, word); });
            if (!slope || std::abs(*slope) < leastSlope) return 0;
        }
        if (std::abs(*slope) < leastSlope) return 0;
        const cv::Point2f centre(0.5f * static_cast<float>(grey.cols), 0.5f * static_cast<float>(grey.rows));
        const cv::Mat turn = cv::getRotationMatrix2D(centre, *slope * 180 / std::numbers::pi, 1.0);
        cv::Mat level;
        cv::warpAffine(grey, level, turn, grey.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        grey = level;
        return *slope;
    }

    // The boxes read on a frame made smaller, in the frame's own pixels.
    static void scaleBack(std::vector<RecognizedBlock>& blocks, double alongX, double alongY) {
        auto scaled = [&](const Rect& box) {
            return Rect{box.x * alongX, box.y * alongY, box.width * alongX, box.height * alongY};
        };
        for (auto& block : blocks) {
            block.box = scaled(block.box);
            for (auto& line : block.lines) line.box = scaled(line.box);
        }
    }

    // The boxes read on a levelled frame, put back into the frame as it was taken.
    static void putBack(std::vector<RecognizedBlock>& blocks, double slope, const cv::Mat& grey) {
        const double centreX = 0.5 * grey.cols, centreY = 0.5 * grey.rows;
        for (auto& block : blocks) {
            block.box = layout::turnedBack(block.box, slope, centreX, centreY);
            for (auto& line : block.lines) line.box = layout::turnedBack(line.box, slope, centreX, centreY);
        }
    }

    // Every text of the frame: the page layout's zone lines read with the zone model, its other
    // lines, doubtful words read again, and the short texts a second look finds. The frame's page
    // layout may be found already (layoutFound). Every reading is of one line, one
    // piece of a line or one word, and the instances of the pool share them out; the sparse layouts
    // need nothing of the page's reading and are found beside it. Given anchors, the second look is
    // left out when the page's reading holds them all; its layouts then wait for that reading,
    // unless the page is read whole on one instance while the pool's others would stand idle.
    std::optional<std::vector<RecognizedBlock>> readEverything(const cv::Mat& grey, bool layoutFound) {
        const std::uint64_t frame = ++frames_;
        // The page layout is used when it was found on the frame as it is read: a frame turned level
        // is read whole, as one page.
        std::optional<page_layout::Page> page = std::exchange(laidOut_, std::nullopt);
        const bool wholePage = !layoutFound || !page;
        const bool secondLookAlongside = settings_.sparseText && (anchors_.empty() || (wholePage && pool_));
        std::vector<std::vector<SparseLine>> sparse(secondLookAlongside ? 2 : 0);
        cv::Mat darker = secondLookAlongside ? darkened(grey) : cv::Mat();
        std::vector<ZoneReadAhead> zoneLines;
        std::optional<std::vector<layout::WordBlock>> blocks =
            wholePage ? readWholePage(grey, sparse, darker)
                      : readPage(grey, *page, zoneLines, sparse, darker);
        if (!blocks) return std::nullopt;

        std::vector<layout::WordLine*> lines;
        for (auto& block : *blocks)
            for (auto& line : block.lines) lines.push_back(&line);
        std::vector<std::vector<layout::WordLine>> rowsApart(lines.size());
        forEach(lines.size(), [&](std::size_t item, TesseractRecognizer& reader) {
            if (!reader.readAgainIfZone(*lines[item], grey, zoneLines)) {
                rowsApart[item] = reader.readTallWordsAsRows(*lines[item], grey);
                reader.readDoubtfulWordsAgain(*lines[item], grey);
                layout::dropDoubtfulWords(*lines[item], float(settings_.minConfidence));
                layout::dropEdgeStrokes(*lines[item]);
                reader.readLoneGlyphAgain(*lines[item], grey);
                fitWordGapsToInk(*lines[item], grey);
            }
        });
        for (auto& rows : rowsApart)
            for (auto& row : rows) blocks->push_back({{std::move(row)}});

        if (!settings_.sparseText || (!anchors_.empty() && layout::holdsEveryAnchor(*blocks, anchors_)))
            return layout::buildBlocks(*blocks, settings_.wideGap);
        if (!secondLookAlongside) {
            darker = darkened(grey);
            sparse.resize(2);
            forEach(sparse.size(), [&](std::size_t item, TesseractRecognizer& reader) {
                sparse[item] = reader.sparseLayoutOf(item, grey, darker);
            });
        }
        std::vector<layout::WordLine> found =
            findMissedLines(grey, frame, layout::wordBoxes(*blocks), sparse);
        forEach(found.size(), [&](std::size_t item, TesseractRecognizer& reader) {
            if (reader.readAgainIfZone(found[item], grey)) return;
            layout::dropEdgeStrokes(found[item]);
            reader.readLoneGlyphAgain(found[item], grey);
            fitWordGapsToInk(found[item], grey);
        });
        for (auto& line : found) blocks->push_back({{std::move(line)}});
        return layout::buildBlocks(*blocks, settings_.wideGap);
    }

    // The page's lines read. The layout's zone-line candidates are read with the zone model, and the
    // pieces of its other lines with the general model, the pool's instances sharing them out, the
    // longest first; the sparse layouts, when asked for, are found in the same round. The pieces of
    // the candidates the zone model does not take are read after them. The zone lines taken are
    // given back. Every piece is read alone, as the general model reads it on the whole page: the
    // reading does not depend on how many instances share the work.
    std::vector<layout::WordBlock> readPage(const cv::Mat& grey, const page_layout::Page& page,
                                            std::vector<ZoneReadAhead>& zoneLines,
                                            std::vector<std::vector<SparseLine>>& sparse,
                                            const cv::Mat& darker) {
        zoneLines = zoneReadAheads(page);
        std::vector<bool> candidate(page.lines.size(), false);
        for (const auto& line : zoneLines) candidate[line.line] = true;
        std::vector<std::vector<layout::Word>> pieceWords(page.pieces.size());
        auto piecesWhere = [&](auto onLine) {
            std::vector<std::size_t> which;
            for (std::size_t piece = 0; piece < page.pieces.size(); ++piece)
                if (onLine(page.pieces[piece].line)) which.push_back(piece);
            return page_layout::longestFirst(page.pieces, std::move(which));
        };
        const std::vector<std::size_t> first =
            piecesWhere([&](std::size_t line) { return !candidate[line]; });
        forEach(sparse.size() + zoneLines.size() + first.size(),
                [&](std::size_t item, TesseractRecognizer& reader) {
                    if (item < sparse.size()) {
                        sparse[item] = reader.sparseLayoutOf(item, grey, darker);
                    } else if (item -= sparse.size(); item < zoneLines.size()) {
                        reader.readAhead(zoneLines[item], grey);
                    } else {
                        const std::size_t piece = first[item - zoneLines.size()];
                        pieceWords[piece] = reader.readPiece(page.pieces[piece], grey);
                    }
                });
        // A candidate the zone model does not read as a zone line is read as the rest of the page.
        std::erase_if(zoneLines, [](const ZoneReadAhead& line) {
            return !line.text || !isSureZoneLine(*line.text, line.confidence);
        });
        std::vector<bool> zone(page.lines.size(), false);
        for (const auto& line : zoneLines) zone[line.line] = true;
        const std::vector<std::size_t> after =
            piecesWhere([&](std::size_t line) { return candidate[line] && !zone[line]; });
        forEach(after.size(), [&](std::size_t item, TesseractRecognizer& reader) {
            pieceWords[after[item]] = reader.readPiece(page.pieces[after[item]], grey);
        });

        std::vector<layout::WordLine> lines = unreadLines(page);
        for (const auto& line : zoneLines) lines[line.line].words = {{*line.text, line.box, 100}};
        for (std::size_t piece = 0; piece < page.pieces.size(); ++piece)
            for (auto& word : pieceWords[piece])
                lines[page.pieces[piece].line].words.push_back(std::move(word));
        return page_layout::blocksOf(page, std::move(lines));
    }

    // The page's words read on the whole frame, as one page, the sparse layouts found beside it.
    std::optional<std::vector<layout::WordBlock>> readWholePage(const cv::Mat& grey,
                                                                std::vector<std::vector<SparseLine>>& sparse,
                                                                const cv::Mat& darker) {
        std::optional<std::vector<layout::WordBlock>> blocks;
        forEach(1 + sparse.size(), [&](std::size_t item, TesseractRecognizer& reader) {
            if (item > 0) {
                sparse[item - 1] = reader.sparseLayoutOf(item - 1, grey, darker);
                return;
            }
            setFrame(grey, pageMode());
            if (general_.Recognize(nullptr) == 0) blocks = readWords(general_);
        });
        return blocks;
    }

    // The lines of the page's layout that may be zone lines, to be read with the zone model.
    std::vector<ZoneReadAhead> zoneReadAheads(const page_layout::Page& page) const {
        if (!zoneModelPresent_) return {};
        std::vector<ZoneReadAhead> ahead;
        for (const auto& candidate : layout::zoneLineCandidates(unreadLines(page))) {
            if (ahead.size() == mostZoneLinesReadAhead) break;
            const auto line =
                std::find_if(page.lines.begin(), page.lines.end(), [&](const page_layout::Line& laid) {
                    return laid.box == candidate.box && laid.angle == candidate.angle;
                });
            if (line != page.lines.end())
                ahead.push_back(
                    {candidate.box, candidate.angle, std::size_t(line - page.lines.begin()), std::nullopt});
        }
        return ahead;
    }

    // The layout's lines, each with its box and slope and no words yet.
    static std::vector<layout::WordLine> unreadLines(const page_layout::Page& page) {
        std::vector<layout::WordLine> lines;
        for (const auto& line : page.lines) lines.push_back({line.box, {}, line.angle});
        return lines;
    }

    // A line read ahead is a zone line when the zone model is sure enough of it, it looks like a zone
    // line and holds a run of fillers (a line of print the model takes for one holds none).
    static bool isSureZoneLine(const std::string& text, int confidence) {
        return confidence >= minZoneConfidence && layout::looksLikeZoneLine(text) &&
               text.find("<<") != std::string::npos;
    }

    void readAhead(ZoneReadAhead& line, const cv::Mat& grey) {
        if (zoneReady()) line.text = readZoneLine({line.box, {}, line.angle}, grey, &line.confidence);
    }

    // One piece of a line read as the general model reads it on the whole page: the model given its
    // area alone, as one line.
    std::vector<layout::Word> readPiece(const page_layout::Piece& piece, const cv::Mat& grey) {
        const cv::Rect pixels(int(piece.area.x), int(piece.area.y), int(piece.area.width),
                              int(piece.area.height));
        showCut(grey(pixels).clone());
        std::vector<layout::Word> words;
        tesseract::TessBaseAPI* engine = readCutWhole(tesseract::PSM_RAW_LINE);
        if (!engine) return words;
        for (auto& block : readWords(*engine))
            for (auto& line : block.lines)
                for (auto& word : line.words) {
                    word.box = page_layout::wordBoxInFrame(word.box, piece);
                    words.push_back(std::move(word));
                }
        return words;
    }

    // Zone lines only: the layout alone finds the lines (no general recognition), and the long
    // ones are read with the zone model from the bottom up. A page leaning by four degrees or more
    // can leave the layout without a line or with pieces: long bands of ink stand for the lines then.
    std::vector<RecognizedBlock> readZoneLinesOnly(const cv::Mat& grey) {
        std::vector<layout::WordLine> zone =
            readZone(layout::withJoinedZoneLinesCut(layoutLines(grey)), grey);
        // A zone has two lines at least; the layout may have found a piece of one.
        if (zone.size() < 2)
            if (auto banded = readZone(longInkBands(grey), grey); banded.size() > zone.size())
                zone = std::move(banded);
        return layout::buildBlocks({{std::move(zone)}}, settings_.wideGap);
    }

    tesseract::PageSegMode pageMode() const {
        return static_cast<tesseract::PageSegMode>(settings_.pageSegmentation);
    }

    // The frame set in the general recognizer, to be read with the given page segmentation.
    void setFrame(const cv::Mat& grey, tesseract::PageSegMode mode) {
        general_.SetPageSegMode(mode);
        setPicture(general_, grey);
        shownFrame_ = 0;
        laidOut_.reset();
    }

    // The boxes of the words of each line the layout of the given mode finds (no recognition).
    // The layout of whole pages is kept: its lines and their pieces.
    std::vector<std::vector<Rect>> layoutWordRows(const cv::Mat& grey, tesseract::PageSegMode mode) {
        setFrame(grey, mode);
        std::vector<std::vector<Rect>> rows;
        page_layout::Page page;
        std::vector<page_layout::LaidOutWord> lineWords;
        float rowHeight = 0, descenders = 0, ascenders = 0;
        auto endLine = [&] {
            for (auto& piece : page_layout::piecesOf(lineWords, page.lines.size() - 1, rowHeight, descenders,
                                                     grey.cols, grey.rows))
                page.pieces.push_back(piece);
            lineWords.clear();
        };
        if (std::unique_ptr<tesseract::PageIterator> it(general_.AnalyseLayout()); it) {
            std::size_t block = 0;
            it->Begin();
            do {
                if (holdsNoText(it->BlockType())) continue;
                if (it->IsAtBeginningOf(tesseract::RIL_BLOCK) && !page.lines.empty()) ++block;
                if (rows.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                    if (!rows.empty()) endLine();
                    rows.emplace_back();
                    page.lines.push_back({boxOf(*it, tesseract::RIL_TEXTLINE), baselineAngle(*it), block});
                    it->RowAttributes(&rowHeight, &descenders, &ascenders);
                }
                const Rect box = boxOf(*it, tesseract::RIL_WORD);
                if (box.height >= minLineHeight) rows.back().push_back(box);
                lineWords.push_back({box, wordBaseline(*it)});
            } while (it->Next(tesseract::RIL_WORD));
            if (!rows.empty()) endLine();
        }
        if (mode == pageMode()) laidOut_ = std::move(page);
        return rows;
    }

    // The baseline of the iterator's line under its word; nothing when it has none.
    static std::optional<std::pair<page_layout::Point, page_layout::Point>> wordBaseline(
        const tesseract::PageIterator& it) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!it.Baseline(tesseract::RIL_WORD, &x1, &y1, &x2, &y2)) return std::nullopt;
        return std::pair{page_layout::Point{double(x1), double(y1)},
                         page_layout::Point{double(x2), double(y2)}};
    }

    std::vector<layout::WordLine> layoutLines(const cv::Mat& grey) {
        setFrame(grey, pageMode());
        std::vector<layout::WordLine> lines;
        if (std::unique_ptr<tesseract::PageIterator> it(general_.AnalyseLayout()); it) {
            it->Begin();
            do {
                if (holdsNoText(it->BlockType())) continue;
                const Rect box = boxOf(*it, tesseract::RIL_TEXTLINE);
                if (box.height >= minLineHeight && box.width >= minLineHeight)
                    lines.push_back({box, {}, baselineAngle(*it)});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        return lines;
    }

    // The zone lines among the lines, top first: the long lines read from the bottom up until a
    // line that is not a zone line stands above the zone, or the zone's three lines are read.
    std::vector<layout::WordLine> readZone(std::vector<layout::WordLine> lines, const cv::Mat& grey) {
        constexpr std::size_t mostZoneLines = 3;
        constexpr int mostMissesBelowTheZone = 4;
        std::vector<layout::WordLine> zone;
        int misses = 0;
        for (auto& line : layout::zoneLineCandidates(std::move(lines))) {
            if (!zone.empty() && !layout::continuesZone(line, zone.back())) break;
            int confidence = 0;
            std::string text = readZoneLine(line, grey, &confidence);
            // Lines above the zone's lowest need no confidence: blur makes the model unsure of
            // lines it reads well.
            if ((!zone.empty() || confidence >= minZoneConfidence) && layout::looksLikeZoneLine(text)) {
                line.words = {{std::move(text), line.box, 100}};
                zone.push_back(std::move(line));
                if (zone.size() == mostZoneLines) break;
            } else if (zone.empty() && ++misses == mostMissesBelowTheZone) {
                break;
            }
        }
        std::reverse(zone.begin(), zone.end());
        readShortLinesAcrossTheZone(zone, grey);
        return zone;
    }

    // A zone's lines are equally long (three of 30 characters, two of 36 or 44), but the layout
    // can leave out the last fillers of its lines (faint at the edge of a blurred frame): a line
    // read short is read again reaching as far as the zone's other lines and the missing
    // characters need, and the longer reading is kept.
    void readShortLinesAcrossTheZone(std::vector<layout::WordLine>& zone, const cv::Mat& grey) {
        if (zone.size() < 2) return;
        double left = zone.front().box.minX(), right = zone.front().box.maxX();
        std::size_t longest = 0;
        for (const auto& line : zone) {
            left = std::min(left, line.box.minX());
            right = std::max(right, line.box.maxX());
            longest = std::max(longest, line.words.front().text.size());
        }
        const std::size_t expected = zone.size() == 3 ? 30 : longest <= 36 ? 36 : 44;
        for (auto& line : zone) {
            const std::size_t read = line.words.front().text.size();
            if (read == 0 || read >= expected) continue;
            const double pitch = line.box.width / static_cast<double>(read);
            const double atStart = line.box.minX() - left;
            const double atEnd =
                std::max(right - line.box.maxX(), (static_cast<double>(expected - read) + 2.0) * pitch);
            std::string again = readZoneLine(line, grey, nullptr, atStart, atEnd);
            if (again.size() > read && again.size() <= expected && layout::looksLikeZoneLine(again))
                line.words.front().text = std::move(again);
        }
    }

    // A small word on a blurred frame, or a label beside a value twice its size on one line, is
    // read better on its own and enlarged: Tesseract sizes its reading on the whole line's letters.
    void readDoubtfulWordsAgain(layout::WordLine& line, const cv::Mat& grey) {
        constexpr float doubtfulBelow = 70;
        for (auto& word : line.words) {
            if (word.confidence >= doubtfulBelow || word.box.height < minLineHeight) continue;
            // A reading that lost most of its letters is read again over the print's own extent.
            const layout::Word first{
                word.text, layout::readsShortForItsBox(word) ? printOfWord(word.box, grey) : word.box,
                word.confidence};
            if (!setEnlarged(first.box, grey)) continue;
            general_.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
            if (general_.Recognize(nullptr) != 0) continue;
            std::unique_ptr<char[]> text(general_.GetUTF8Text());
            std::string again = text ? trimmed(text.get()) : std::string();
            const auto confidence = static_cast<float>(general_.MeanTextConf());
            if (layout::betterWordReading(first, again, confidence)) {
                word.box = first.box;
                word.text = std::move(again);
                word.confidence = confidence;
            }
        }
    }

    // Two lines set close together, on a small or blurred frame, can be taken by the layout for one
    // line whose first word is both lines' starts merged ("Adresse" over "RABAT"), read as one
    // line's text: the lower line is lost. A word that much taller than its line's other words is
    // read again as a block of rows: the row whose foot is level with the line's other words takes
    // the word's place, and the other rows that read well are returned as lines of their own.
    std::vector<layout::WordLine> readTallWordsAsRows(layout::WordLine& line, const cv::Mat& grey) {
        constexpr double tallerThanLine = 1.6;  // times the height of the line's other words
        std::vector<layout::WordLine> apart;
        const auto lineWords = wordsOnTheLine(line);
        if (!lineWords) return apart;
        const auto& [height, bottom] = *lineWords;
        for (std::size_t at = 0; at < line.words.size(); ++at) {
            if (!(line.words[at].box.standardized().height > tallerThanLine * height)) continue;
            std::vector<layout::WordLine> rows = readAsRows(line.words[at].box, grey);
            if (rows.size() < 2) continue;
            std::size_t kept = 0;
            for (std::size_t row = 1; row < rows.size(); ++row)
                if (std::abs(rows[row].box.standardized().maxY() - bottom) <
                    std::abs(rows[kept].box.standardized().maxY() - bottom))
                    kept = row;
            const std::size_t before = apart.size();
            for (std::size_t row = 0; row < rows.size(); ++row)
                if (row != kept && readsWell(rows[row])) apart.push_back(std::move(rows[row]));
            if (apart.size() == before || rows[kept].words.empty()) continue;
            const auto replaced = static_cast<std::ptrdiff_t>(at);
            line.words.erase(line.words.begin() + replaced);
            const auto& keptWords = rows[kept].words;
            line.words.insert(line.words.begin() + replaced, keptWords.begin(), keptWords.end());
            at += keptWords.size() - 1;
        }
        return apart;
    }

    // The median height and bottom of a line's words; nothing for a line of fewer than two words.
    static std::optional<std::pair<double, double>> wordsOnTheLine(const layout::WordLine& line) {
        if (line.words.size() < 2) return std::nullopt;
        std::vector<double> heights, bottoms;
        for (const auto& word : line.words) {
            heights.push_back(word.box.standardized().height);
            bottoms.push_back(word.box.standardized().maxY());
        }
        const auto middle = heights.size() / 2;
        std::nth_element(heights.begin(), heights.begin() + middle, heights.end());
        std::nth_element(bottoms.begin(), bottoms.begin() + middle, bottoms.end());
        return std::pair{heights[middle], bottoms[middle]};
    }

    // The rows of text the general model reads in a box of the frame (and a few pixels about it)
    // taken as a block, in the frame's pixels.
    std::vector<layout::WordLine> readAsRows(const Rect& box, const cv::Mat& grey) {
        constexpr double margin = 4;
        const Rect b = box.standardized();
        const auto area = Rect{b.x - margin, b.y - margin, b.width + 2 * margin, b.height + 2 * margin}
                              .integral()
                              .intersection(Rect{0, 0, double(grey.cols), double(grey.rows)});
        std::vector<layout::WordLine> rows;
        if (!area || area->width < minLineHeight || area->height < minLineHeight) return rows;
        const cv::Rect pixels(int(area->x), int(area->y), int(area->width), int(area->height));
        showCut(grey(pixels).clone());
        general_.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
        if (general_.Recognize(nullptr) != 0) return rows;
        auto inFrame = [&](const Rect& r) { return Rect{r.x + area->x, r.y + area->y, r.width, r.height}; };
        for (auto& block : readWords(general_))
            for (auto& row : block.lines) {
                row.box = inFrame(row.box);
                for (auto& word : row.words) word.box = inFrame(word.box);
                rows.push_back(std::move(row));
            }
        return rows;
    }

    // A letter alone on its line read again as one character.
    void readLoneGlyphAgain(layout::WordLine& line, const cv::Mat& grey) {
        if (!layout::isLoneGlyph(line)) return;
        layout::Word& glyph = line.words.front();
        if (glyph.box.height < minLineHeight || !setEnlarged(glyph.box, grey)) return;
        tesseract::TessBaseAPI* engine = readCutWhole(tesseract::PSM_SINGLE_CHAR);
        if (!engine) return;
        std::unique_ptr<char[]> text(engine->GetUTF8Text());
        std::string again = text ? trimmed(text.get()) : std::string();
        const auto confidence = static_cast<float>(engine->MeanTextConf());
        if (again != glyph.text && layout::betterGlyphReading(again, confidence)) {
            glyph.text = std::move(again);
            glyph.confidence = confidence;
        }
    }

    // Sets the picture around a text's box in the recognizer, enlarged so that the box is of a good
    // reading height. Returns where the picture lies in the frame and how much it was enlarged;
    // nothing when the box is too small to read.
    std::optional<std::pair<Rect, double>> setEnlarged(const Rect& box, const cv::Mat& grey) {
        constexpr double readingHeight = 40;  // pixels of the box once enlarged
        const Rect area = layout::wordReadingArea(box, grey.cols, grey.rows);
        if (area.width < minLineHeight || area.height < minLineHeight) return std::nullopt;
        const cv::Rect pixels(static_cast<int>(area.x), static_cast<int>(area.y),
                              static_cast<int>(area.width), static_cast<int>(area.height));
        cv::Mat cut = grey(pixels).clone();
        double scale = 1;
        if (const double wanted = readingHeight / box.standardized().height; wanted > 1.05) {
            cv::resize(cut, cut, cv::Size(), wanted, wanted, cv::INTER_CUBIC);
            scale = wanted;
        }
        showCut(std::move(cut));
        return std::pair{
            Rect{double(pixels.x), double(pixels.y), double(pixels.width), double(pixels.height)}, scale};
    }

    // Currency signs are read for the E and the C of card numbers on blurred frames ("£123456X");
    // no field read here holds one.
    bool loadGeneralModel(tesseract::TessBaseAPI& engine, const std::string& languages) {
        return initialise(engine, settings_.dataPath, languages, {{"tessedit_char_blacklist", "£€"}});
    }

    // The pool, whose further threads each load the instance they read with.
    void startHelpers(int threads) {
        helpers_.resize(std::size_t(threads - 1));
        pool_ = std::make_unique<RecognizerPool>(threads, [this](int worker) {
            if (!settings_.parallel) keepOpenMpOffThisThread();
            auto helper = std::make_unique<TesseractRecognizer>(settings_, 1);
            if (!helper->ready_) return false;
            helpers_[std::size_t(worker - 1)] = std::move(helper);
            return true;
        });
    }

    // Instances load side by side: only Tesseract's process-wide debug file is shared, and it is
    // set once, before the first load, rather than by each load.
    static bool initialise(tesseract::TessBaseAPI& api, const std::string& dataPath,
                           const std::string& languages,
                           const std::vector<std::pair<std::string, std::string>>& variables) {
        static std::once_flag debugFileSet;
        std::call_once(debugFileSet, [] {
            keepBlasOnOneThread();
            tesseract::TessBaseAPI settingOnly;
            settingOnly.SetVariable("debug_file", "/dev/null");
        });
        std::vector<std::string> names, values;
        for (const auto& [name, value] : variables) {
            names.push_back(name);
            values.push_back(value);
        }
        return api.Init(dataPath.empty() ? nullptr : dataPath.c_str(), languages.c_str(),
                        tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0;
    }

    // Short texts standing alone: the sparse layout finds them; only the lines no word of the
    // first reading covers are read, one line at a time. Faint print (a pale label under a bright
    // light) can escape the layout of the frame as it is: the layout of a darkened copy finds it.
    // The sparse layouts' lines are given: of the frame, then of the darkened copy.
    std::vector<layout::WordLine> findMissedLines(const cv::Mat& grey, std::uint64_t frame,
                                                  const std::vector<Rect>& known,
                                                  const std::vector<std::vector<SparseLine>>& sparse) {
        std::vector<SparseLine> candidates = uncovered(sparse[0], known);
        std::vector<Rect> seen = known;
        for (const auto& candidate : candidates) seen.push_back(candidate.box);
        for (auto& candidate : uncovered(sparse[1], seen)) candidates.push_back(candidate);

        // A candidate is read as a line, one that reads badly as a raw line, and a small one that
        // still reads badly cut out and enlarged. When there are so few candidates that the pool's
        // instances would wait between those rounds, every reading of every candidate is made in one
        // round instead; the readings taken stay the same.
        std::vector<std::optional<layout::WordLine>> readings(candidates.size() * readingKinds);
        auto itemOf = [](std::size_t candidate, CandidateReading kind) {
            return candidate * readingKinds + std::size_t(kind);
        };
        auto read = [&](std::size_t item, TesseractRecognizer& reader) {
            const SparseLine& candidate = candidates[item / readingKinds];
            const auto kind = static_cast<CandidateReading>(item % readingKinds);
            if (kind != CandidateReading::enlarged || isSmall(candidate, grey))
                readings[item] = reader.readCandidate(candidate, kind, grey, frame);
        };
        const bool allAtOnce = pool_ && 2 * candidates.size() <= std::size_t(pool_->size());
        if (allAtOnce) {
            forEach(readings.size(), read);
        } else {
            forEach(candidates.size(), [&](std::size_t candidate, TesseractRecognizer& reader) {
                const std::size_t item = itemOf(candidate, CandidateReading::asLine);
                read(item, reader);
                if (readings[item] && !readsWell(*readings[item]))
                    read(itemOf(candidate, CandidateReading::asRawLine), reader);
            });
        }

        std::vector<layout::WordLine> found;
        std::vector<std::size_t> badlyRead;
        for (std::size_t candidate = 0; candidate < candidates.size(); ++candidate) {
            std::optional<layout::WordLine>* line = &readings[itemOf(candidate, CandidateReading::asLine)];
            if (!*line) continue;  // no area to read
            // A blurred bold line with the edges of its neighbours in its area can read as nothing,
            // or as noise, when Tesseract looks for the line in it first: read as a raw line, it reads.
            if (!readsWell(**line)) line = &readings[itemOf(candidate, CandidateReading::asRawLine)];
            if (*line && readsWell(**line)) found.push_back(std::move(**line));
            else if (isSmall(candidates[candidate], grey)) badlyRead.push_back(candidate);
        }
        // A small line between other texts can read badly in its area on the frame even so (its
        // neighbours' edges in it): cut out tight and enlarged, it reads. Long lines are left:
        // enlarged, they cost much and read no better.
        if (!allAtOnce)
            forEach(badlyRead.size(), [&](std::size_t item, TesseractRecognizer& reader) {
                read(itemOf(badlyRead[item], CandidateReading::enlarged), reader);
            });
        for (const std::size_t candidate : badlyRead) {
            auto& line = readings[itemOf(candidate, CandidateReading::enlarged)];
            if (line && readsWell(*line)) found.push_back(std::move(*line));
        }
        return found;
    }

    // A line of the sparse layout read in its area on the frame, as a line or as a raw line, or cut
    // out and enlarged; nothing when it has no area.
    std::optional<layout::WordLine> readCandidate(const SparseLine& candidate, CandidateReading kind,
                                                  const cv::Mat& grey, std::uint64_t frame) {
        if (kind == CandidateReading::enlarged) return readEnlarged(candidate.box, candidate.angle, grey);
        const Rect area = layout::zoneReadingArea(candidate.box, grey.cols, grey.rows);
        if (area.isEmpty()) return std::nullopt;
        if (kind == CandidateReading::asRawLine) return readRawLine(candidate, area, grey);
        showFrame(grey, frame);
        general_.SetRectangle(static_cast<int>(area.x), static_cast<int>(area.y),
                              static_cast<int>(area.width), static_cast<int>(area.height));
        return readSetRectangle(candidate.box, candidate.angle, tesseract::PSM_SINGLE_LINE);
    }

    // A line of the sparse layout read as a raw line in its area, cut out of the frame.
    layout::WordLine readRawLine(const SparseLine& candidate, const Rect& area, const cv::Mat& grey) {
        const cv::Rect pixels(static_cast<int>(area.x), static_cast<int>(area.y),
                              static_cast<int>(area.width), static_cast<int>(area.height));
        showCut(grey(pixels).clone());
        layout::WordLine line{candidate.box, {}, candidate.angle};
        tesseract::TessBaseAPI* engine = readCutWhole(tesseract::PSM_RAW_LINE);
        if (!engine) return line;
        for (auto& block : readWords(*engine))
            for (auto& part : block.lines)
                for (auto& word : part.words) {
                    word.box.x += pixels.x;
                    word.box.y += pixels.y;
                    line.words.push_back(std::move(word));
                }
        return line;
    }

    // The cut shown last read taken whole, as one line or one character. With several languages
    // it is read by an engine per language (Tesseract's own choice between languages on a reading
    // taken whole can crash, see SingleLanguageEngines). The engine that read it, or none.
    tesseract::TessBaseAPI* readCutWhole(tesseract::PageSegMode mode) {
        if (settings_.languages.size() > 1) return wholeReaders_.readBest(picture_, mode);
        general_.SetPageSegMode(mode);
        return general_.Recognize(nullptr) == 0 ? &general_ : nullptr;
    }

    // A line of the second look small enough to be read again enlarged.
    static bool isSmall(const SparseLine& line, const cv::Mat& grey) {
        return line.box.width <= grey.cols * maxEnlargedShare;
    }

    // The second look's sparse layout of the given number: 0 of the frame, 1 of its darkened copy.
    std::vector<SparseLine> sparseLayoutOf(std::size_t which, const cv::Mat& grey, const cv::Mat& darker) {
        return sparseLayout(which == 0 ? grey : darker);
    }

    // The lines the sparse layout finds in the picture, with their slopes.
    std::vector<SparseLine> sparseLayout(const cv::Mat& picture) {
        general_.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        setPicture(general_, picture);
        shownFrame_ = 0;
        std::vector<SparseLine> lines;
        if (std::unique_ptr<tesseract::PageIterator> it(general_.AnalyseLayout()); it) {
            it->Begin();
            do {
                if (holdsNoText(it->BlockType())) continue;
                const Rect box = boxOf(*it, tesseract::RIL_TEXTLINE);
                if (box.height >= minLineHeight && box.width >= minLineHeight)
                    lines.push_back({box, baselineAngle(*it)});
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        return lines;
    }

    // The lines the given boxes do not cover already, at most maxSparseLines of them.
    static std::vector<SparseLine> uncovered(const std::vector<SparseLine>& lines,
                                             const std::vector<Rect>& known) {
        std::vector<SparseLine> left;
        for (const auto& line : lines) {
            if (left.size() == maxSparseLines) break;
            if (layout::coveredShare(line.box, known) <= maxCoveredShare) left.push_back(line);
        }
        return left;
    }

    // A line read on its own, cut out and enlarged, its words' boxes put back into the frame.
    layout::WordLine readEnlarged(const Rect& box, double angle, const cv::Mat& grey) {
        const auto placed = setEnlarged(box, grey);
        if (!placed) return {box, {}, angle};
        const auto& [area, scale] = *placed;
        layout::WordLine line = readSetRectangle(box, angle, tesseract::PSM_SINGLE_LINE);
        for (auto& word : line.words)
            word.box = {area.x + word.box.x / scale, area.y + word.box.y / scale, word.box.width / scale,
                        word.box.height / scale};
        return line;
    }

    // The words read in the rectangle set on the frame, as one line with the given box and slope.
    layout::WordLine readSetRectangle(const Rect& box, double angle, tesseract::PageSegMode mode) {
        general_.SetPageSegMode(mode);
        layout::WordLine line{box, {}, angle};
        if (general_.Recognize(nullptr) != 0) return line;
        for (auto& block : readWords(general_))
            for (auto& part : block.lines)
                for (auto& word : part.words) line.words.push_back(std::move(word));
        return line;
    }

    // A zone line comes back whole, never split at its filler runs, and without blanks. The
    // zone model reads every such line again; the general model held to the zone's characters
    // reads fillers worse than the unrestricted one, so it only replaces a reading that holds
    // characters a zone cannot.
    // A line read ahead (of the same box and slope) is not read again.
    bool readAgainIfZone(layout::WordLine& line, const cv::Mat& grey,
                         const std::vector<ZoneReadAhead>& readAhead = {}) {
        if (!layout::looksLikeZoneLine(joinedWords(line))) return false;
        std::string text;
        for (const auto& word : line.words) text += word.text;
        if ((zoneModelPresent_ || !isZoneText(text)) && zoneReady()) {
            const auto ahead =
                std::find_if(readAhead.begin(), readAhead.end(), [&](const ZoneReadAhead& read) {
                    return read.text && read.box == line.box && read.angle == line.angle;
                });
            std::string again = ahead != readAhead.end() ? *ahead->text : readZoneLine(line, grey);
            if (!again.empty()) text = std::move(again);
        }
        line.words = {{std::move(text), line.box, 100}};
        return true;
    }

    static bool isZoneText(const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) {
            return c != 0 && std::strchr(layout::zoneCharacters, c) != nullptr;
        });
    }

    // A zone line read again on its own, with the zone model (or the general one held to the
    // zone's characters), as one line; an empty text when it cannot be read.
    std::string readZoneLine(const layout::WordLine& line, const cv::Mat& grey, int* confidence = nullptr,
                             double atStart = 0, double atEnd = 0) {
        const cv::Mat strip = zoneLineImage(grey, line, atStart, atEnd);
        if (strip.empty()) return {};
        setPicture(*zone_, strip);
        if (zoneModelPresent_) readZoneLineRaw(*zone_, strip);
        std::unique_ptr<char[]> raw(zone_->GetUTF8Text());
        if (confidence) *confidence = zone_->MeanTextConf();
        std::string text;
        if (raw)
            for (const char* c = raw.get(); *c; ++c)
                if (!std::isspace(static_cast<unsigned char>(*c))) text += *c;
        return text;
    }

    bool zoneReady() {
        if (zoneTried_) return zone_ != nullptr;
        zoneTried_ = true;
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // A dictionary only hurts on zone lines: they hold no words.
        std::vector<std::pair<std::string, std::string>> variables{{"load_system_dawg", "0"},
                                                                   {"load_freq_dawg", "0"}};
        bool loaded =
            zoneModelPresent_ && initialise(*api, settings_.mrzDataPath, settings_.mrzModel, variables);
        if (zoneModelPresent_ && !loaded) {
            consoleLog("text recognizer: cannot load the zone model \"" + settings_.mrzModel + "\" from " +
                       settings_.mrzDataPath + "; the general model reads zone lines");
            zoneModelPresent_ = false;
        }
        if (!loaded && !settings_.languages.empty()) {
            variables.emplace_back("tessedit_char_whitelist", layout::zoneCharacters);
            loaded = initialise(*api, settings_.dataPath, settings_.languages.front(), variables);
        }
        if (!loaded) return false;
        api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        zone_ = std::move(api);
        return true;
    }

    // The instance that reads for a worker of the pool: this one for worker 0 (the calling thread).
    TesseractRecognizer& reader(int worker) { return worker == 0 ? *this : *helpers_[worker - 1]; }

    // Reads items 0..count-1, spread over the pool's instances when there is a pool; item 0 always
    // on this instance. Each item must be independent of the others and write only its own results.
    void forEach(std::size_t count, const std::function<void(std::size_t, TesseractRecognizer&)>& read) {
        if (!pool_) {
            for (std::size_t item = 0; item < count; ++item) read(item, *this);
            return;
        }
        pool_->run(count, [&](std::size_t item, int worker) { read(item, reader(worker)); });
    }

    // Sets a picture cut from the frame in the general recognizer, keeping it while it is read.
    void showCut(cv::Mat cut) {
        picture_ = std::move(cut);
        shownFrame_ = 0;
        setPicture(general_, picture_);
    }

    // Sets the frame being read in the general recognizer, unless it is set already.
    void showFrame(const cv::Mat& grey, std::uint64_t frame) {
        if (shownFrame_ == frame) return;
        setPicture(general_, grey);
        shownFrame_ = frame;
    }

    const RecognizerConfig::Settings settings_;
    std::mutex mutex_;
    tesseract::TessBaseAPI general_;
    // The general models one language an engine, for readings taken whole (loaded at the first).
    SingleLanguageEngines wholeReaders_{settings_.languages, [this](tesseract::TessBaseAPI& engine,
                                                                     const std::string& language) {
                                            return loadGeneralModel(engine, language);
                                        }};
    cv::Mat picture_;  // a picture cut from the frame and set in the recognizer, kept while it is read
    bool ready_ = false;
    std::unique_ptr<tesseract::TessBaseAPI> zone_;  // loaded at the first zone line
    bool zoneTried_ = false;
    bool zoneModelPresent_ = false;  // the zone model's file exists (until it fails to load)
    RecognitionFocus focus_ = RecognitionFocus::everything;
    std::vector<std::string> anchors_;  // none: the second look always runs
    std::uint64_t frames_ = 0;          // frames read so far, counting the one being read
    std::uint64_t shownFrame_ =
        0;  // the frame set in the general recognizer by showFrame (0: another picture)
    // The page layout found on the picture set in the general recognizer (none: not found).
    std::optional<page_layout::Page> laidOut_;
    std::vector<std::unique_ptr<TesseractRecognizer>> helpers_;  // the instances of workers 1 and up
    std::unique_ptr<RecognizerPool> pool_;                       // none for one thread
};

}  // namespace

std::shared_ptr<TextRecognizer> makeTesseractRecognizerWith(const RecognizerConfig::Settings& settings) {
    return std::make_shared<TesseractRecognizer>(settings, RecognizerPool::configuredSize(settings.threads));
}

std::shared_ptr<TextRecognizer> makeTesseractRecognizer() {
    RecognizerConfig::shared().setupRecognizer();
    // The settings stay as the first set-up made them; the pool's size can change with the
    // environment, and a recognizer is only taken again for the same size.
    const RecognizerConfig::Settings settings = RecognizerConfig::shared().settings();
    const int threads = RecognizerPool::configuredSize(settings.threads);
    return RecognizerShelf::shared().take(
        threads, [&] { return std::make_shared<TesseractRecognizer>(settings, threads); });
}

}  // namespace orvid
