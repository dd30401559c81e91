#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "ui/AudioSink.h"

namespace orvid {

// The machine's sound output through an ALSA device, "default" unless told otherwise (which also reaches
// PulseAudio or PipeWire where they run). The ALSA library is loaded at run time, so the library builds and
// runs on machines without it; a device that cannot be opened drops the samples.
class AlsaAudioSink : public AudioSink {
public:
    // None when the ALSA library is missing or the device does not open.
    static std::shared_ptr<AlsaAudioSink> open(const std::string& device = "default");
    ~AlsaAudioSink() override;

    void begin(int sampleRate) override;
    void write(std::span<const std::int16_t> samples) override;
    void end(bool interrupted) override;
    void interrupt() override;
    // Whether the utterance under way has a device to play on.
    bool isPlaying() const { return device_ != nullptr; }

    struct Library;

private:
    AlsaAudioSink(const Library& library, std::string deviceName)
        : library_(library), deviceName_(std::move(deviceName)) {}
    void close();

    const Library& library_;
    const std::string deviceName_;
    void* device_ = nullptr;
    std::atomic<bool> interrupted_{false};
};

}  // namespace orvid
