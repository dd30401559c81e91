#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace orvid {

// One text to speak, the locale code whose voice speaks it ("fr-FR", "ar-AR", "en-EN"; a code
// without a voice falls back to the engine's default voice) and a rate relative to the engine's
// range (0.5: half the maximum, the engine's normal speed).
struct Utterance {
    std::string text;
    std::string language;
    float rate = 0.5f;
};

// A speech synthesizer that turns one utterance into mono 16-bit samples, synchronously.
class SpeechEngine {
public:
    // Receives the samples as they are made; returning false stops the synthesis at once.
    using SampleHandler = std::function<bool(std::span<const std::int16_t>)>;

    virtual ~SpeechEngine() = default;
    virtual int sampleRate() const = 0;
    // False when the engine could not speak the utterance or was stopped by the handler.
    virtual bool synthesize(const Utterance& utterance, const SampleHandler& handler) = 0;
};

}  // namespace orvid
