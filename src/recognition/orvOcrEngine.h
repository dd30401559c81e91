#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/text/TextRecognizer.h"
#include "recognition/OrvTextLine.h"

namespace orvid {

// A reader's own recognizer: recognises an image off the main queue and delivers the folded lines
// (or blocks) exactly once on the main queue; an empty list when recognition fails or finds nothing.
class orvOcrEngine {
public:
    using Completion = std::function<void(OrvTextLines)>;

    // The recognizer comes from the factory in force now (textRecognizerFactory()); it is created
    // at the first recognition, so wrappers that never recognise cost nothing.
    orvOcrEngine();
    explicit orvOcrEngine(std::shared_ptr<TextRecognizer> recognizer);
    virtual ~orvOcrEngine();

    // One entry per recognised line: blocks in order, then their lines in order.
    virtual void recognize(const Image& image, Completion completion);
    // One entry per recognised block, its line breaks turned into blanks.
    virtual void recognizeBlocks(const Image& image, Completion completion);

    // The labels the reader looks for on every frame (TextRecognizer::setAnchors): a frame whose
    // first reading holds them all is not searched further for short texts. Applies to the
    // recognitions started after it.
    void setAnchors(std::vector<std::string> anchors);

    // The same work, synchronously on the calling thread (tools, benchmarks and tests).
    OrvTextLines recognizeNow(const Image& image);
    OrvTextLines recognizeBlocksNow(const Image& image);

    // How many recognitions ran out of their time (TextRecognizer::ranOutOfTime): their frames were
    // not read, and their lines came empty. Counted before the recognition's completion is called.
    std::uint64_t recognitionsOutOfTime() const;

private:
    struct State;
    void run(const Image& image, bool blocks, Completion completion);

    // Shared with recognitions in flight, so a wrapper dropped meanwhile is no danger to them.
    std::shared_ptr<State> state_;
};

using orvOcrEnginePtr = std::shared_ptr<orvOcrEngine>;

}  // namespace orvid
