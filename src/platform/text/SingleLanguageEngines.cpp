/*
 * Loads one Tesseract engine per language on the first readBest call, reads the same picture with
 * each of them and returns the engine whose mean confidence is highest. Languages the loader fails
 * on are left out. The returned engine keeps its results until its next reading.
 */
#include "platform/text/SingleLanguageEngines.h"

#include <tesseract/baseapi.h>

#include <utility>

namespace orvid {

SingleLanguageEngines::SingleLanguageEngines(std::vector<std::string> languages, Loader load)
    : languages_(std::move(languages)), load_(std::move(load)) {}

SingleLanguageEngines::~SingleLanguageEngines() = default;

bool SingleLanguageEngines::takesPictureWhole(tesseract::PageSegMode mode) {
    return mode == tesseract::PSM_RAW_LINE || mode == tesseract::PSM_SINGLE_WORD ||
           mode == tesseract::PSM_CIRCLE_WORD || mode == tesseract::PSM_SINGLE_CHAR;
}

void SingleLanguageEngines::loadOnce() {
    if (loaded_) return;
    // Set before loading, so languages that failed to load are never tried again.
    loaded_ = true;
    for (const auto& language : languages_) {
        auto engine = std::make_unique<tesseract::TessBaseAPI>();
        if (load_(*engine, language)) engines_.push_back(std::move(engine));
    }
}

tesseract::TessBaseAPI* SingleLanguageEngines::readBest(const cv::Mat& picture, tesseract::PageSegMode mode,
                                                        tesseract::ETEXT_DESC* monitor) {
    loadOnce();
    tesseract::TessBaseAPI* best = nullptr;
    // Starting below zero lets an engine whose confidence is 0 still win.
    int bestConfidence = -1;
    for (auto& engine : engines_) {
        engine->SetPageSegMode(mode);
        // One byte per pixel; passing the step keeps padded rows aligned.
        engine->SetImage(picture.data, picture.cols, picture.rows, 1, static_cast<int>(picture.step));
        // A nonzero result means the reading failed or was stopped; that engine is passed over.
        if (engine->Recognize(monitor) != 0) continue;
        // Ties keep the earlier language, as Tesseract tries its languages in the order given.
        if (const int confidence = engine->MeanTextConf(); confidence > bestConfidence) {
            bestConfidence = confidence;
            best = engine.get();
        }
    }
    return best;
}

}  // namespace orvid
