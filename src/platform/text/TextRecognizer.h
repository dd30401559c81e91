#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/image/Rect.h"
#include "platform/text/ModelLoadFailure.h"

namespace orvid {

// What an on-device text recognizer reports: blocks made of lines, each with its text and its box
// in the pixels of the given image (origin top-left). Texts are UTF-8 as recognised (not folded).
struct RecognizedLine {
    std::string text;
    Rect box;
};

struct RecognizedBlock {
    std::string text;  // the block's lines joined with "\n"
    Rect box;
    std::vector<RecognizedLine> lines;
};

// What a caller wants of its frames. Machine-readable zone lines only lets a recognizer skip
// reading the rest of the text; one that cannot narrow its work reads everything.
enum class RecognitionFocus { everything, zoneLines };

// A synchronous recognizer. Not re-entrant: one call at a time per instance.
// Returns nothing when recognition failed.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    virtual std::optional<std::vector<RecognizedBlock>> process(const Image& image) = 0;
    // Whether the last call of process gave nothing because the frame's reading ran out of its
    // time: that frame was not read (nothing of it is given), and the next one may be.
    virtual bool ranOutOfTime() const { return false; }
    // Why the recognizer reads nothing at all: its models could not be loaded. Nothing when it
    // can read.
    virtual std::optional<ModelLoadFailure> modelLoadFailure() const { return std::nullopt; }
    // Applies to the calls after it; everything until then.
    virtual void setFocus(RecognitionFocus) {}
    // The labels the caller looks for on every frame, compared on their letters alone (accents,
    // case, blanks and signs ignored) within one line. When the first reading of a frame finds
    // them all, a recognizer may skip its search for short texts the page layout missed, which
    // then could only add texts the caller has no use for. None (the default): it always searches.
    virtual void setAnchors(std::vector<std::string>) {}
};

using TextRecognizerFactory = std::function<std::shared_ptr<TextRecognizer>()>;

// The factory every new recognizer wrapper uses: Tesseract unless a host or a test installs another.
TextRecognizerFactory& textRecognizerFactory();
void setTextRecognizerFactory(TextRecognizerFactory factory);  // empty: back to Tesseract

}  // namespace orvid
