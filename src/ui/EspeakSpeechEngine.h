#pragma once
#include <optional>
#include <string>

#include "ui/SpeechEngine.h"

namespace orvid {

// espeak-ng, synthesizing into memory on the calling thread. espeak-ng keeps one state per
// process, so every instance shares it and one synthesis runs at a time.
class EspeakSpeechEngine : public SpeechEngine {
public:
    EspeakSpeechEngine();

    // False when espeak-ng could not start (no voice data); nothing is then spoken.
    bool isAvailable() const;
    int sampleRate() const override;
    bool synthesize(const Utterance& utterance, const SampleHandler& handler) override;

    // The espeak-ng voice for a locale code ("fr-FR" gives the French voice); none when
    // espeak-ng has no voice for the code or for its language part.
    static std::optional<std::string> voiceForLanguage(const std::string& code);
    // Words per minute for a relative rate.
    static int wordsPerMinute(float rate);
};

}  // namespace orvid
