#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "ui/SpeechSynthesizer.h"

namespace orvid {

// Speaks the screens' prompts and warnings aloud. One synthesizer serves the whole process, so
// both screens share one queue of speech: a new text waits behind the ones not yet finished,
// and cancelVoice() silences everything at once.
class VoiceUtils {
public:
    // The process's helper, over espeak-ng and the machine's sound output (silent without one);
    // made on first use, once, whichever threads ask first.
    static VoiceUtils& shared();

    explicit VoiceUtils(std::shared_ptr<SpeechSynthesizer> synthesizer);

    std::shared_ptr<SpeechSynthesizer> speechSynthesizer() const;
    void setSpeechSynthesizer(std::shared_ptr<SpeechSynthesizer> synthesizer);

    // Queues `forText` in the voice of the locale code `withLanguage` ("fr-FR", "ar-AR",
    // "en-EN"; another code is spoken in the default voice) at half the maximum rate, and
    // returns at once. An empty text is not spoken.
    void infoSpeech(const std::string& forText, const std::string& withLanguage);
    // Stops in the middle of a word and drops what was still queued.
    void cancelVoice();

private:
    mutable std::mutex mutex_;
    std::shared_ptr<SpeechSynthesizer> speechSynthesizer_;
};

}  // namespace orvid
