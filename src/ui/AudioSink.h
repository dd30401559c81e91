#pragma once
#include <cstdint>
#include <memory>
#include <span>

namespace orvid {

// Where spoken samples go. One utterance is begin(), any number of write() and one end(), all
// from the speaking thread; interrupt() may come from any thread.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void begin(int sampleRate) = 0;
    // May block while the output plays what it holds.
    virtual void write(std::span<const std::int16_t> samples) = 0;
    // `interrupted`: drop what is still held instead of letting it play to the end.
    virtual void end(bool interrupted) = 0;
    // Silences the utterance under way as soon as possible: a blocked write() or end() returns.
    virtual void interrupt() {}

    // The machine's sound output, or a sink that drops the samples when there is none (said once
    // per process on the console, when the host asked to be told).
    static std::shared_ptr<AudioSink> systemSink();
    // Whether systemSink tells the console that there is no sound output (off by default: a
    // machine without a sound card is usual for a host running the screens offscreen).
    static void setReportsMissingOutput(bool reports);
};

}  // namespace orvid
