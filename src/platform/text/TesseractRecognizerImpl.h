#pragma once
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/Image.h"
#include "platform/text/PageLayout.h"
#include "platform/text/ReadingDeadline.h"
#include "platform/text/RecognizerConfig.h"
#include "platform/text/RecognizerPool.h"
#include "platform/text/SingleLanguageEngines.h"
#include "platform/text/TesseractEngine.h"
#include "platform/text/TesseractLayout.h"
#include "platform/text/TesseractReading.h"
#include "platform/text/TextRecognizer.h"

// The recognizer over Tesseract, shared by the files of its reading: the class holds the order of
// reading (TesseractRecognizer.cpp); the page's lines (TesseractPageReading.cpp), the zone lines
// (TesseractZoneLines.cpp), the lines the page layout misses (TesseractMissedLines.cpp) and single
// words read again (TesseractWordReading.cpp) are its other files.

namespace orvid::tesseract_reading {

// Short texts the page layout misses are rare; past this many a frame is noise, not a card.
constexpr std::size_t maxSparseLines = 24;
// A line found by the second look is new when at most this share of it was read already.
constexpr double maxCoveredShare = 0.25;
// The widest badly read short text, as a share of the frame's width, that is read again enlarged.
constexpr double maxEnlargedShare = 1.0 / 3;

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
    // instance is, and the others join the reading as they become ready. A frame's reading may take
    // the settings' time limit; the pool's instances keep to the deadline of the one that reads.
    TesseractRecognizer(RecognizerConfig::Settings settings, int threads,
                        ReadingDeadline* readersDeadline = nullptr);

    std::optional<std::vector<RecognizedBlock>> process(const Image& image) override;

    bool ranOutOfTime() const override;

    std::optional<ModelLoadFailure> modelLoadFailure() const override;

    void setFocus(RecognitionFocus focus) override;

    void setAnchors(std::vector<std::string> anchors) override;

private:
    // Whether the frame's time is out: a step that finds it so stops, and the frame is not read.
    bool outOfTime() const { return deadline_.passed(); }

    // The layout of the picture set in the general recognizer when the time left can hold it
    // (Tesseract cannot stop one midway), timed for the next; nothing, and the frame out of time,
    // when it cannot.
    std::unique_ptr<tesseract::PageIterator> timedLayout(
        const cv::Mat& picture, const std::function<std::unique_ptr<tesseract::PageIterator>()>& layOut);

    // One reading of a grey frame: its zone lines alone when they are the focus, else its page.
    std::optional<std::vector<RecognizedBlock>> readFrame(const cv::Mat& grey);

    // Tesseract parts the lines of a page leaning by a degree or more badly when they lie close
    // (a line's end is read with the line below): a leaning frame is turned level first. Returns
    // the page's slope (radians) when the frame was turned, otherwise 0 (the page layout found on
    // the frame is then kept when that layout told the slope).
    // The rows are those the page layout found on the frame (at any scale: a slope has none).
    double levelPage(cv::Mat& grey, const std::vector<std::vector<Rect>>& rows);

    // The boxes read on a frame made smaller, in the frame's own pixels.
    static void scaleBack(std::vector<RecognizedBlock>& blocks, double alongX, double alongY);

    // The boxes read on a levelled frame, put back into the frame as it was taken.
    static void putBack(std::vector<RecognizedBlock>& blocks, double slope, const cv::Mat& grey);

    // Every text of the frame: the page layout's zone lines read with the zone model, its other
    // lines, doubtful words read again, and the short texts a second look finds. The frame's page
    // layout may be found already (layoutFound). Every reading is of one line, one
    // piece of a line or one word, and the instances of the pool share them out; the sparse layouts
    // need nothing of the page's reading and are found beside it. Given anchors, the second look is
    // left out when the page's reading holds them all; its layouts then wait for that reading,
    // unless the page is read whole on one instance while the pool's others would stand idle.
    std::optional<std::vector<RecognizedBlock>> readEverything(const cv::Mat& grey, bool layoutFound);

    // The page's lines read. The layout's zone-line candidates are read with the zone model, and the
    // pieces of its other lines with the general model, the pool's instances sharing them out, the
    // longest first; the sparse layouts, when asked for, are found in the same round. The pieces of
    // the candidates the zone model does not take are read after them. The zone lines taken are
    // given back. Every piece is read alone, as the general model reads it on the whole page: the
    // reading does not depend on how many instances share the work.
    std::vector<layout::WordBlock> readPage(const cv::Mat& grey, const page_layout::Page& page,
                                            std::vector<ZoneReadAhead>& zoneLines,
                                            std::vector<std::vector<SparseLine>>& sparse,
                                            const cv::Mat& darker);

    // The page's words read on the whole frame, as one page, the sparse layouts found beside it.
    std::optional<std::vector<layout::WordBlock>> readWholePage(const cv::Mat& grey,
                                                                std::vector<std::vector<SparseLine>>& sparse,
                                                                const cv::Mat& darker);

    // The lines of the page's layout that may be zone lines, to be read with the zone model.
    std::vector<ZoneReadAhead> zoneReadAheads(const page_layout::Page& page) const;

    // The layout's lines, each with its box and slope and no words yet.
    static std::vector<layout::WordLine> unreadLines(const page_layout::Page& page);

    // A line read ahead is a zone line when the zone model is sure enough of it, it looks like a zone
    // line and holds a run of fillers (a line of print the model takes for one holds none).
    static bool isSureZoneLine(const std::string& text, int confidence);

    void readAhead(ZoneReadAhead& line, const cv::Mat& grey);

    // One piece of a line read as the general model reads it on the whole page: the model given its
    // area alone, as one line.
    std::vector<layout::Word> readPiece(const page_layout::Piece& piece, const cv::Mat& grey);

    // Zone lines only: the layout alone finds the lines (no general recognition), and the long
    // ones are read with the zone model from the bottom up. A page leaning by four degrees or more
    // can leave the layout without a line or with pieces: long bands of ink stand for the lines then.
    // A zone still not found is looked for cut out of the frame and enlarged.
    std::vector<RecognizedBlock> readZoneLinesOnly(const cv::Mat& grey);

    // The zone lines the layout finds in the picture, or the long bands of ink when the layout
    // gives fewer than two; those bands are left in `bands` (untouched when not needed).
    std::vector<layout::WordLine> readZoneIn(const cv::Mat& grey, std::vector<layout::WordLine>& bands);

    // On a document filling little of the frame, what surrounds it (a table, bands of black) weighs
    // on the threshold of the whole frame's layout, which then loses the zone, and the print is
    // too small to read well. The areas of the long bands stacked as a zone's lines are cut out, enlarged
    // and read on their own; the lines of the first that holds a zone, in the frame's pixels.
    // `bands` are the frame's long bands of ink.
    std::vector<layout::WordLine> readZoneCutOut(const cv::Mat& grey,
                                                 const std::vector<layout::WordLine>& bands);

    tesseract::PageSegMode pageMode() const {
        return static_cast<tesseract::PageSegMode>(settings_.pageSegmentation);
    }

    // The frame set in the general recognizer, to be read with the given page segmentation.
    void setFrame(const cv::Mat& grey, tesseract::PageSegMode mode);

    // The boxes of the words of each line the layout of the given mode finds (no recognition).
    // The layout of whole pages is kept: its lines and their pieces.
    std::vector<std::vector<Rect>> layoutWordRows(const cv::Mat& grey, tesseract::PageSegMode mode);

    // The baseline of the iterator's line under its word; nothing when it has none.
    static std::optional<std::pair<page_layout::Point, page_layout::Point>> wordBaseline(
        const tesseract::PageIterator& it);

    std::vector<layout::WordLine> layoutLines(const cv::Mat& grey);

    // The zone lines among the lines, top first: the long lines read from the bottom up until a
    // line that is not a zone line stands above the zone, or the zone's three lines are read.
    std::vector<layout::WordLine> readZone(std::vector<layout::WordLine> lines, const cv::Mat& grey);

    // A zone's lines are equally long (three of 30 characters, two of 36 or 44), but the layout
    // can leave out the last fillers of its lines (faint at the edge of a blurred frame): a line
    // read short is read again reaching as far as the zone's other lines and the missing
    // characters need, and the longer reading is kept.
    void readShortLinesAcrossTheZone(std::vector<layout::WordLine>& zone, const cv::Mat& grey);

    // A small word on a blurred frame, or a label beside a value twice its size on one line, is
    // read better on its own and enlarged: Tesseract sizes its reading on the whole line's letters.
    void readDoubtfulWordsAgain(layout::WordLine& line, const cv::Mat& grey);

    // Two lines set close together, on a small or blurred frame, can be taken by the layout for one
    // line whose first word is both lines' starts merged ("Adresse" over "RABAT"), read as one
    // line's text: the lower line is lost. A word that much taller than its line's other words is
    // read again as a block of rows: the row whose foot is level with the line's other words takes
    // the word's place, and the other rows that read well are returned as lines of their own.
    std::vector<layout::WordLine> readTallWordsAsRows(layout::WordLine& line, const cv::Mat& grey);

    // The median height and bottom of a line's words; nothing for a line of fewer than two words.
    static std::optional<std::pair<double, double>> wordsOnTheLine(const layout::WordLine& line);

    // The rows of text the general model reads in a box of the frame (and a few pixels about it)
    // taken as a block, in the frame's pixels.
    std::vector<layout::WordLine> readAsRows(const Rect& box, const cv::Mat& grey);

    // A letter alone on its line read again as one character.
    void readLoneGlyphAgain(layout::WordLine& line, const cv::Mat& grey);

    // Sets the picture around a text's box in the recognizer, enlarged so that the box is of a good
    // reading height. Returns where the picture lies in the frame and how much it was enlarged;
    // nothing when the box is too small to read.
    std::optional<std::pair<Rect, double>> setEnlarged(const Rect& box, const cv::Mat& grey);

    // Currency signs are read for the E and the C of card numbers on blurred frames ("£123456X");
    // no field read here holds one.
    bool loadGeneralModel(tesseract::TessBaseAPI& engine, const std::string& languages);

    // The pool, whose further threads each load the instance they read with.
    void startHelpers(int threads);

    // Instances load side by side: only Tesseract's process-wide debug file is shared, and it is
    // set once, before the first load, rather than by each load.
    static bool initialise(tesseract::TessBaseAPI& api, const std::string& dataPath,
                           const std::string& languages,
                           const std::vector<std::pair<std::string, std::string>>& variables);

    // Short texts standing alone: the sparse layout finds them; only the lines no word of the
    // first reading covers are read, one line at a time. Faint print (a pale label under a bright
    // light) can escape the layout of the frame as it is: the layout of a darkened copy finds it.
    // The sparse layouts' lines are given: of the frame, then of the darkened copy.
    std::vector<layout::WordLine> findMissedLines(const cv::Mat& grey, std::uint64_t frame,
                                                  const std::vector<Rect>& known,
                                                  const std::vector<std::vector<SparseLine>>& sparse);

    // A line of the sparse layout read in its area on the frame, as a line or as a raw line, or cut
    // out and enlarged; nothing when it has no area.
    std::optional<layout::WordLine> readCandidate(const SparseLine& candidate, CandidateReading kind,
                                                  const cv::Mat& grey, std::uint64_t frame);

    // A line of the sparse layout read as a raw line in its area, cut out of the frame.
    layout::WordLine readRawLine(const SparseLine& candidate, const Rect& area, const cv::Mat& grey);

    // The cut shown last read taken whole, as one line or one character. With several languages
    // it is read by an engine per language (Tesseract's own choice between languages on a reading
    // taken whole can crash, see SingleLanguageEngines). The engine that read it, or none.
    tesseract::TessBaseAPI* readCutWhole(tesseract::PageSegMode mode);

    // The words read in an area of the frame cut out and read whole as a raw line, their boxes in
    // the cut's pixels (the area's corner at 0, 0).
    std::vector<layout::Word> readCutAsRawLine(const cv::Rect& pixels, const cv::Mat& grey);

    // A line of the second look small enough to be read again enlarged.
    static bool isSmall(const SparseLine& line, const cv::Mat& grey) {
        return line.box.width <= grey.cols * maxEnlargedShare;
    }

    // The second look's sparse layout of the given number: 0 of the frame, 1 of its darkened copy.
    std::vector<SparseLine> sparseLayoutOf(std::size_t which, const cv::Mat& grey, const cv::Mat& darker) {
        return sparseLayout(which == 0 ? grey : darker);
    }

    // The lines the sparse layout finds in the picture, with their slopes.
    std::vector<SparseLine> sparseLayout(const cv::Mat& picture);

    // The lines the given boxes do not cover already, at most maxSparseLines of them.
    static std::vector<SparseLine> uncovered(const std::vector<SparseLine>& lines,
                                             const std::vector<Rect>& known);

    // A line read on its own, cut out and enlarged, its words' boxes put back into the frame.
    layout::WordLine readEnlarged(const Rect& box, double angle, const cv::Mat& grey);

    // The words read in the rectangle set on the frame, as one line with the given box and slope.
    layout::WordLine readSetRectangle(const Rect& box, double angle, tesseract::PageSegMode mode);

    // A zone line comes back whole, never split at its filler runs, and without blanks. The
    // zone model reads every such line again; the general model held to the zone's characters
    // reads fillers worse than the unrestricted one, so it only replaces a reading that holds
    // characters a zone cannot.
    // A line read ahead (of the same box and slope) is not read again.
    bool readAgainIfZone(layout::WordLine& line, const cv::Mat& grey,
                         const std::vector<ZoneReadAhead>& readAhead = {});

    static bool isZoneText(const std::string& text);

    // A zone line read again on its own, with the zone model (or the general one held to the
    // zone's characters), as one line; an empty text when it cannot be read.
    std::string readZoneLine(const layout::WordLine& line, const cv::Mat& grey, int* confidence = nullptr,
                             double atStart = 0, double atEnd = 0);

    bool zoneReady();

    // The instance that reads for a worker of the pool: this one for worker 0 (the calling thread).
    TesseractRecognizer& reader(int worker) { return worker == 0 ? *this : *helpers_[worker - 1]; }

    // Reads items 0..count-1, spread over the pool's instances when there is a pool; item 0 always
    // on this instance. Each item must be independent of the others and write only its own results.
    void forEach(std::size_t count, const std::function<void(std::size_t, TesseractRecognizer&)>& read);

    // Sets a picture cut from the frame in the general recognizer, keeping it while it is read.
    void showCut(cv::Mat cut);

    // Sets the frame being read in the general recognizer, unless it is set already.
    void showFrame(const cv::Mat& grey, std::uint64_t frame);

    const RecognizerConfig::Settings settings_;
    mutable std::mutex mutex_;
    TesseractEngine general_;
    // The general models one language an engine, for readings taken whole (loaded at the first).
    SingleLanguageEngines wholeReaders_{settings_.languages,
                                        [this](tesseract::TessBaseAPI& engine, const std::string& language) {
                                            return loadGeneralModel(engine, language);
                                        }};
    cv::Mat picture_;  // a picture cut from the frame and set in the recognizer, kept while it is read
    bool ready_ = false;
    std::vector<std::string> languagesLoaded_;      // of a recognizer that is not ready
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
    ReadingDeadline ownDeadline_;    // of the frames this instance is given
    ReadingDeadline& deadline_;      // of the frame being read: its own, or its reader's in a pool
    tesseract::ETEXT_DESC monitor_;  // stops this instance's recognitions at the deadline
    bool ranOutOfTime_ = false;      // the last frame given
    std::vector<std::unique_ptr<TesseractRecognizer>> helpers_;  // the instances of workers 1 and up
    std::unique_ptr<RecognizerPool> pool_;                       // none for one thread
};

}  // namespace orvid::tesseract_reading
