#include "platform/text/TesseractRecognizer.h"

#include <tesseract/baseapi.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Console.h"
#include "platform/image/Image.h"
#include "platform/text/InkProfile.h"
#include "platform/text/LineNoise.h"
#include "platform/text/PageLayout.h"
#include "platform/text/PageMargin.h"
#include "platform/text/PagePreparation.h"
#include "platform/text/PrintEnlargement.h"
#include "platform/text/RecognizerConfig.h"
#include "platform/text/RecognizerPool.h"
#include "platform/text/RecognizerShelf.h"
#include "platform/text/TesseractBlocks.h"
#include "platform/text/TesseractLayout.h"
#include "platform/text/TesseractRecognizerImpl.h"

namespace orvid::tesseract_reading {

namespace {

bool zoneModelFileExists(const RecognizerConfig::Settings& settings) {
    if (settings.mrzModel.empty()) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(settings.mrzDataPath) / (settings.mrzModel + ".traineddata"), error);
}

}  // namespace

TesseractRecognizer::TesseractRecognizer(RecognizerConfig::Settings settings, int threads,
                                         ReadingDeadline* readersDeadline)
    : settings_(std::move(settings)),
      zoneModelPresent_(zoneModelFileExists(settings_)),
      deadline_(readersDeadline ? *readersDeadline : ownDeadline_) {
    monitor_.cancel = &ReadingDeadline::cancels;
    monitor_.cancel_this = &deadline_;
    if (threads > 1) startHelpers(threads);
    ready_ = loadGeneralModel(general_, settings_.languageList());
    if (!ready_) {
        general_.GetLoadedLanguagesAsVector(&languagesLoaded_);
        // A pool's further instances fail as this one does: it says so once.
        if (!readersDeadline)
            consoleLog("text recognizer: " + ModelLoadFailure::of(settings_, languagesLoaded_).describe());
        pool_.reset();
    }
}

std::optional<ModelLoadFailure> TesseractRecognizer::modelLoadFailure() const {
    if (ready_) return std::nullopt;
    return ModelLoadFailure::of(settings_, languagesLoaded_);
}

std::optional<std::vector<RecognizedBlock>> TesseractRecognizer::process(const Image& image) {
    std::lock_guard lock(mutex_);
    ranOutOfTime_ = false;
    if (!ready_) return std::nullopt;
    if (image.empty()) return std::vector<RecognizedBlock>{};
    ownDeadline_.start(std::chrono::duration_cast<ReadingDeadline::Clock::duration>(
        std::chrono::duration<double>(settings_.timeLimit)));
    if (!settings_.parallel) keepOpenMpOffThisThread();
    cv::Mat grey = greyOf(image);
    if (settings_.flattenLighting) grey = flattenedLighting(grey);

    // A line or a few cut tight out of a page give the page layout little or no line: such a
    // crop is read inside a border of its own paper. Frames and pages are read as they are.
    const PageMargin margin = PageMargin::forPage(grey);
    std::optional<std::vector<RecognizedBlock>> blocks;
    if (!outOfTime()) blocks = readFrame(margin.added(grey));
    // A frame some of whose steps were cut short is not read: what was read of it is let go.
    if (ownDeadline_.cutShort()) {
        ranOutOfTime_ = true;
        return std::nullopt;
    }
    return margin.removed(std::move(blocks));
}

bool TesseractRecognizer::ranOutOfTime() const {
    std::lock_guard lock(mutex_);
    return ranOutOfTime_;
}

std::unique_ptr<tesseract::PageIterator> TesseractRecognizer::timedLayout(
    const cv::Mat& picture, const std::function<std::unique_ptr<tesseract::PageIterator>()>& layOut) {
    auto timed = [&](const cv::Mat& laidOut) {
        const auto start = ReadingDeadline::Clock::now();
        std::unique_ptr<tesseract::PageIterator> layout = layOut();
        deadline_.layoutTook(laidOut.total(), ReadingDeadline::Clock::now() - start);
        return layout;
    };
    // A picture far larger than the layouts measured so far is judged by the layout of a smaller
    // copy first, then set again.
    bool copyLaidOut = false;
    while (const std::size_t pixels = deadline_.pixelsToLayOutFirst(picture.total())) {
        const double scale = std::sqrt(static_cast<double>(pixels) / static_cast<double>(picture.total()));
        cv::Mat copy;
        cv::resize(picture, copy, cv::Size(), scale, scale, cv::INTER_AREA);
        if (!deadline_.allowsLayoutOf(copy.total())) return nullptr;
        setPicture(general_, copy);
        copyLaidOut = true;
        timed(copy);
    }
    if (copyLaidOut) setPicture(general_, picture);
    if (!deadline_.allowsLayoutOf(picture.total())) return nullptr;
    return timed(picture);
}

void TesseractRecognizer::setFocus(RecognitionFocus focus) {
    std::lock_guard lock(mutex_);
    focus_ = focus;
}

void TesseractRecognizer::setAnchors(std::vector<std::string> anchors) {
    std::lock_guard lock(mutex_);
    anchors_ = std::move(anchors);
}

std::optional<std::vector<RecognizedBlock>> TesseractRecognizer::readFrame(const cv::Mat& grey) {
    if (focus_ == RecognitionFocus::zoneLines && zoneReady()) return readZoneLinesOnly(grey);
    // A frame of more pixels than the recognizer needs is laid out on a smaller copy, and read
    // on it when its print stands tall enough there; otherwise at its own size.
    cv::Mat frame = copyOfAtMost1080p(grey);
    std::vector<std::vector<Rect>> rows = layoutWordRows(frame, pageMode());
    if (frame.cols != grey.cols && !layout::printReadsWell(rows) && !outOfTime()) {
        frame = grey;
        rows = layoutWordRows(frame, pageMode());
    }
    // Print too small to read well (a document filmed from afar) is read enlarged.
    const PrintEnlargement enlargement = PrintEnlargement::of(rows, frame);
    if (outOfTime()) return std::nullopt;
    cv::Mat reading = enlargement.applied(frame);
    if (enlargement) rows = layoutWordRows(reading, pageMode());
    const double slope = levelPage(reading, rows);
    if (outOfTime()) return std::nullopt;
    // A frame left as it was keeps the page layout found on it: it is not found twice.
    auto blocks = readEverything(reading, slope == 0);
    if (blocks && slope != 0) putBack(*blocks, slope, reading);
    if (blocks) enlargement.mapBack(*blocks);
    if (blocks && frame.cols != grey.cols)
        scaleBack(*blocks, double(grey.cols) / frame.cols, double(grey.rows) / frame.rows);
    return blocks;
}

double TesseractRecognizer::levelPage(cv::Mat& grey, const std::vector<std::vector<Rect>>& rows) {
    constexpr double leastSlope = std::numbers::pi / 180;
    std::optional<double> slope = layout::pageSlope(rows);
    if (!slope && !outOfTime()) {
        // A blurred card filling much of the frame can be taken for a picture by the page
        // layout, which then finds no rows: the sparse layout still finds the card's texts.
        const auto sparseRows = layoutWordRows(grey, tesseract::PSM_SPARSE_TEXT);
        slope = layout::pageSlope(sparseRows);
        // Blur can run each line's words together into one: their ink tells the lines' slope.
        if (!slope)
            slope = layout::pageSlope(sparseRows, [&](const Rect& word) -> std::optional<double> {
                return outOfTime() ? std::nullopt : inkRise(grey, word);
            });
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

void TesseractRecognizer::scaleBack(std::vector<RecognizedBlock>& blocks, double alongX, double alongY) {
    auto scaled = [&](const Rect& box) {
        return Rect{box.x * alongX, box.y * alongY, box.width * alongX, box.height * alongY};
    };
    for (auto& block : blocks) {
        block.box = scaled(block.box);
        for (auto& line : block.lines) line.box = scaled(line.box);
    }
}

void TesseractRecognizer::putBack(std::vector<RecognizedBlock>& blocks, double slope, const cv::Mat& grey) {
    const double centreX = 0.5 * grey.cols, centreY = 0.5 * grey.rows;
    for (auto& block : blocks) {
        block.box = layout::turnedBack(block.box, slope, centreX, centreY);
        for (auto& line : block.lines) line.box = layout::turnedBack(line.box, slope, centreX, centreY);
    }
}

std::optional<std::vector<RecognizedBlock>> TesseractRecognizer::readEverything(const cv::Mat& grey,
                                                                                bool layoutFound) {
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
        wholePage ? readWholePage(grey, sparse, darker) : readPage(grey, *page, zoneLines, sparse, darker);
    if (!blocks || outOfTime()) return std::nullopt;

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
    if (outOfTime()) return std::nullopt;

    if (!settings_.sparseText || (!anchors_.empty() && layout::holdsEveryAnchor(*blocks, anchors_)))
        return layout::buildBlocks(*blocks, settings_.wideGap);
    if (!secondLookAlongside) {
        darker = darkened(grey);
        sparse.resize(2);
        forEach(sparse.size(), [&](std::size_t item, TesseractRecognizer& reader) {
            sparse[item] = reader.sparseLayoutOf(item, grey, darker);
        });
    }
    if (outOfTime()) return std::nullopt;
    std::vector<layout::WordLine> found = findMissedLines(grey, frame, layout::wordBoxes(*blocks), sparse);
    forEach(found.size(), [&](std::size_t item, TesseractRecognizer& reader) {
        if (reader.readAgainIfZone(found[item], grey)) return;
        layout::dropEdgeStrokes(found[item]);
        reader.readLoneGlyphAgain(found[item], grey);
        fitWordGapsToInk(found[item], grey);
    });
    for (auto& line : found) blocks->push_back({{std::move(line)}});
    return layout::buildBlocks(*blocks, settings_.wideGap);
}

bool TesseractRecognizer::loadGeneralModel(tesseract::TessBaseAPI& engine, const std::string& languages) {
    if (!initialise(engine, settings_.dataPath, languages, {{"tessedit_char_blacklist", "£€"}})) return false;
    // Tesseract goes on without a language it could not load after the first: a recognizer that
    // lacks one of its models does not read as configured.
    std::vector<std::string> loaded;
    engine.GetLoadedLanguagesAsVector(&loaded);
    for (const std::string& language : RecognizerConfig::splitLanguages(languages))
        if (std::find(loaded.begin(), loaded.end(), language) == loaded.end()) return false;
    return true;
}

void TesseractRecognizer::startHelpers(int threads) {
    helpers_.resize(std::size_t(threads - 1));
    pool_ = std::make_unique<RecognizerPool>(threads, [this](int worker) {
        if (!settings_.parallel) keepOpenMpOffThisThread();
        auto helper = std::make_unique<TesseractRecognizer>(settings_, 1, &deadline_);
        if (!helper->ready_) return false;
        helpers_[std::size_t(worker - 1)] = std::move(helper);
        return true;
    });
}

bool TesseractRecognizer::initialise(tesseract::TessBaseAPI& api, const std::string& dataPath,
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

void TesseractRecognizer::forEach(std::size_t count,
                                  const std::function<void(std::size_t, TesseractRecognizer&)>& read) {
    // Once the frame is out of time, no item begins: the ones in progress stop at their next word.
    if (!pool_) {
        for (std::size_t item = 0; item < count && !outOfTime(); ++item) read(item, *this);
        return;
    }
    pool_->run(count, [&](std::size_t item, int worker) {
        if (!outOfTime()) read(item, reader(worker));
    });
}

void TesseractRecognizer::showCut(cv::Mat cut) {
    picture_ = std::move(cut);
    shownFrame_ = 0;
    setPicture(general_, picture_);
}

void TesseractRecognizer::showFrame(const cv::Mat& grey, std::uint64_t frame) {
    if (shownFrame_ == frame) return;
    setPicture(general_, grey);
    shownFrame_ = frame;
}

}  // namespace orvid::tesseract_reading

namespace orvid {

using tesseract_reading::TesseractRecognizer;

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
