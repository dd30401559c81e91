/*
 * Speaks short texts through one shared SpeechSynthesizer, built at first use with an eSpeak
 * engine and the system audio sink. A mutex guards only setting and copying the synthesizer
 * pointer, so speaking runs on a copy after the lock is released.
 */
#include "ui/VoiceUtils.h"

#include "ui/AudioSink.h"
#include "ui/EspeakSpeechEngine.h"

namespace orvid {

namespace {

// Half of the platform's maximum relative rate.
constexpr float halfMaximumRate = 1.0f / 2.0f;

}  // namespace

VoiceUtils& VoiceUtils::shared() {
    // A function-local static, built once and thread-safely on the first call.
    static VoiceUtils voice(
        std::make_shared<SpeechSynthesizer>(std::make_shared<EspeakSpeechEngine>(), AudioSink::systemSink()));
    return voice;
}

VoiceUtils::VoiceUtils(std::shared_ptr<SpeechSynthesizer> synthesizer)
    : speechSynthesizer_(std::move(synthesizer)) {}

std::shared_ptr<SpeechSynthesizer> VoiceUtils::speechSynthesizer() const {
    std::lock_guard lock(mutex_);
    return speechSynthesizer_;
}

void VoiceUtils::setSpeechSynthesizer(std::shared_ptr<SpeechSynthesizer> synthesizer) {
    std::lock_guard lock(mutex_);
    speechSynthesizer_ = std::move(synthesizer);
}

void VoiceUtils::infoSpeech(const std::string& forText, const std::string& withLanguage) {
    if (forText.empty()) return;
    // With no synthesizer set, nothing is spoken; the rate is half the maximum.
    if (auto synthesizer = speechSynthesizer())
        synthesizer->speak(Utterance{forText, withLanguage, halfMaximumRate});
}

void VoiceUtils::cancelVoice() {
    if (auto synthesizer = speechSynthesizer()) synthesizer->stopSpeaking();
}

}  // namespace orvid
