#pragma once
#include <atomic>
#include <memory>

#include "ui/AudioSink.h"

namespace orvid {

// The machine's sound output through ALSA's "default" device (which also reaches PulseAudio or
// PipeWire where they run). The ALSA library is loaded at run time, so the library builds and runs
// on machines without it; a device that cannot be opened drops the samples.
class AlsaAudioSink : public AudioSink {
public:
    // None when the ALSA library is missing or no output device opens.
    static std::shared_ptr<AlsaAudioSink> open();
    ~AlsaAudioSink() override;

    void begin(int sampleRate) override;
    void write(std::span<const std::int16_t> samples) override;
    void end(bool interrupted) override;
    void interrupt() override;

    struct Library;

private:
    explicit AlsaAudioSink(const Library& library) : library_(library) {}
    void close();

    const Library& library_;
    void* device_ = nullptr;
    std::atomic<bool> interrupted_{false};
};

}  // namespace orvid
