/*
 * Turns Tesseract's iterators into the recognizer's words, lines and blocks, each with a box and a
 * baseline slope. It judges whether a line's reading is good enough to keep and sets one-channel
 * pictures in an engine. OpenMP and OpenBLAS are looked up at run time and kept off extra threads,
 * so nothing fails when either library is absent.
 */
#include "platform/text/TesseractReading.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/TesseractLayout.h"

namespace orvid::tesseract_reading {

namespace {

// Lines found by the second look must read this well to be taken.
constexpr float minSparseConfidence = 50;

// GetUTF8Text hands over a new[] buffer that the unique_ptr frees; a null result becomes an empty
// string.
std::string textOf(tesseract::ResultIterator& it, tesseract::PageIteratorLevel level) {
    std::unique_ptr<char[]> text(it.GetUTF8Text(level));
    return text ? trimmed(text.get()) : std::string();
}

}  // namespace

// Empty or all-whitespace input gives "". For " ab \n", first is 1 and last is 2, so substr(1, 2)
// is "ab".
std::string trimmed(const std::string& value) {
    const auto first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

Rect boxOf(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level) {
    int left = 0, top = 0, right = 0, bottom = 0;
    // With no box at that level, an empty Rect is returned. Otherwise edges 10, 20, 50, 30 become
    // x 10, y 20, width 40, height 10.
    if (!it.BoundingBox(level, &left, &top, &right, &bottom)) return {};
    return {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right - left),
            static_cast<double>(bottom - top)};
}

double baselineAngle(const tesseract::PageIterator& it) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // A line without a baseline counts as level.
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

std::vector<layout::WordLine> textLinesOf(std::unique_ptr<tesseract::PageIterator> it) {
    std::vector<layout::WordLine> lines;
    if (!it) return lines;
    it->Begin();
    do {
        if (holdsNoText(it->BlockType())) continue;
        const Rect box = boxOf(*it, tesseract::RIL_TEXTLINE);
        if (box.height >= minLineHeight && box.width >= minLineHeight)
            lines.push_back({box, {}, baselineAngle(*it)});
    } while (it->Next(tesseract::RIL_TEXTLINE));
    return lines;
}

std::vector<layout::WordLine> laidOutLines(tesseract::TessBaseAPI& api) {
    return textLinesOf(std::unique_ptr<tesseract::PageIterator>(api.AnalyseLayout()));
}

std::vector<layout::WordBlock> readWords(tesseract::TessBaseAPI& api) {
    std::vector<layout::WordBlock> blocks;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return blocks;
    // A result block or line is opened only when its first non-empty word arrives, so empty blocks
    // and lines never appear.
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
        // Beginnings are recorded before this skip, so a block or line that starts on a skipped
        // word still opens a new one for the next word kept.
        if (holdsNoText(it->BlockType())) continue;
        std::string text = textOf(*it, tesseract::RIL_WORD);
        if (text.empty()) continue;
        if (blockPending || blocks.empty()) {
            blocks.emplace_back();
            blockPending = false;
            // A new block always starts a new line, even when the word is not at a line beginning.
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
    // At least one word must hold a letter or digit, and the mean confidence must reach 50. For
    // confidences 40 and 70, the mean of 55 passes.
    return alphanumeric && confidence / static_cast<float>(line.words.size()) >= minSparseConfidence;
}

void keepOpenMpOffThisThread() {
    using SetMaxActiveLevels = void (*)(int);
    // The symbol is looked up once and kept in the static. Setting zero active levels turns
    // parallel regions off on this thread.
    static const auto setMaxActiveLevels =
        reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaxActiveLevels) setMaxActiveLevels(0);
}

void keepBlasOnOneThread() {
    using SetNumThreads = void (*)(int);
    // Unlike the OpenMP setting, this is looked up again on every call.
    const auto setNumThreads =
        reinterpret_cast<SetNumThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
    if (setNumThreads) setNumThreads(1);
}

void setPicture(tesseract::TessBaseAPI& api, const cv::Mat& picture) {
    // The picture is passed as one byte per pixel with its own row step, so it must be 8-bit and
    // one channel; a sub-matrix whose rows are not contiguous still works.
    api.SetImage(picture.data, picture.cols, picture.rows, 1, static_cast<int>(picture.step));
}

}  // namespace orvid::tesseract_reading
