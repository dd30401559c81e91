/*
 * Finds the zone line's word boxes with Tesseract's single-line layout analysis, drops a narrow
 * full-height box at either end, and narrows the recognition rectangle to the remaining print plus
 * a margin for the raw-line read that follows.
 */
#include "platform/text/ZoneLineRawReading.h"

#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orvid {

void readZoneLineRaw(tesseract::TessBaseAPI& api, const cv::Mat& crop) {
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    std::unique_ptr<tesseract::PageIterator> layout(api.AnalyseLayout());
    // Set back to raw line before any early return, so the read that follows always uses it.
    api.SetPageSegMode(tesseract::PSM_RAW_LINE);
    if (!layout) return;
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    std::vector<Box> words;
    do {
        Box word;
        if (layout->BoundingBox(tesseract::RIL_WORD, &word.left, &word.top, &word.right, &word.bottom))
            words.push_back(word);
    } while (layout->Next(tesseract::RIL_WORD));
    const int slack = crop.rows / 16;
    auto edge = [&](const Box& word) {
        const int height = word.bottom - word.top;
        // A lone word is never dropped. For a 64-row crop the slack is 4, so an edge word starts
        // by row 4 and reaches row 60.
        return words.size() > 1 && word.top <= slack && word.bottom >= crop.rows - slack &&
               2 * (word.right - word.left) < height;
    };
    if (!words.empty() && edge(words.back())) words.pop_back();
    if (!words.empty() && edge(words.front())) words.erase(words.begin());
    if (words.empty()) return;
    int first = crop.cols, last = 0;
    for (const auto& word : words) {
        first = std::min(first, word.left);
        last = std::max(last, word.right);
    }
    if (last <= first) return;
    // Half a line of paper beyond either end of the print.
    const int margin = crop.rows / 4;
    first = std::max(0, first - margin);
    last = std::min(crop.cols, last + margin);
    api.SetRectangle(first, 0, last - first, crop.rows);
}

}  // namespace orvid
