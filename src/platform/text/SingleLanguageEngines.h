#pragma once
#include <tesseract/publictypes.h>

#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace tesseract {
class ETEXT_DESC;
class TessBaseAPI;
}  // namespace tesseract

namespace orvid {

// Reads a picture taken whole as one line, one word or one character with one engine per
// language, and keeps the engine whose reading is surest.
//
// Tesseract 5.3, given several languages, chooses between their readings word by word; on a
// picture taken whole as one word (raw line, single word, single character) that choice replaces
// the word with readings that share its blob list, and on some pictures it then follows a freed
// list and crashes the process. An engine of one language never makes that choice; the choice is
// made here instead, on the same whole reading, by the readings' mean confidence.
//
// The engines are loaded at the first reading. One instance is used by one thread at a time.
class SingleLanguageEngines {
public:
    // Loads an engine with the one language given; false when it cannot be loaded.
    using Loader = std::function<bool(tesseract::TessBaseAPI& engine, const std::string& language)>;

    SingleLanguageEngines(std::vector<std::string> languages, Loader load);
    ~SingleLanguageEngines();
    SingleLanguageEngines(const SingleLanguageEngines&) = delete;
    SingleLanguageEngines& operator=(const SingleLanguageEngines&) = delete;

    // The engine that read the one-channel picture best with the given page mode, its results
    // ready to be taken; none when no engine could load or read it. The picture must stay alive
    // while the results are taken. The monitor, when given, may stop the readings.
    tesseract::TessBaseAPI* readBest(const cv::Mat& picture, tesseract::PageSegMode mode,
                                     tesseract::ETEXT_DESC* monitor = nullptr);

    // Page modes that take the whole picture as one word, where several languages must not be
    // chosen between by Tesseract itself.
    static bool takesPictureWhole(tesseract::PageSegMode mode);

private:
    void loadOnce();

    std::vector<std::string> languages_;
    Loader load_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<tesseract::TessBaseAPI>> engines_;
};

}  // namespace orvid
