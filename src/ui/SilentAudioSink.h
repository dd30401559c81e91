#pragma once
#include "ui/AudioSink.h"

namespace orvid {

// Speech on a machine without sound: the samples are dropped at once.
class SilentAudioSink : public AudioSink {
public:
    void begin(int) override {}
    void write(std::span<const std::int16_t>) override {}
    void end(bool) override {}
};

}  // namespace orvid
