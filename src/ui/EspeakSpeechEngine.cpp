#include "ui/EspeakSpeechEngine.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/Console.h"

namespace orvid {

namespace {

// espeak-ng's own default voice, used when a locale has none.
constexpr const char* defaultVoice = "en";

struct EspeakState {
    std::mutex mutex;  // one synthesis at a time: espeak-ng is not reentrant
    int sampleRate = -1;
    std::map<std::string, std::pair<int, std::string>> voiceByLanguage;  // language -> (priority, voice)
    const SpeechEngine::SampleHandler* handler = nullptr;
    bool stopped = false;
};

EspeakState& state() {
    static EspeakState espeak;
    return espeak;
}

// Runs inside espeak_Synth, on the synthesizing thread, while the state's mutex is held.
int onSamples(short* samples, int count, espeak_EVENT*) {
    EspeakState& espeak = state();
    if (!espeak.handler || !samples || count <= 0) return 0;
    if ((*espeak.handler)(std::span<const std::int16_t>(samples, static_cast<std::size_t>(count)))) return 0;
    espeak.stopped = true;
    return 1;
}

// A voice's languages are (priority byte, name) pairs ending with a zero byte; a lower priority
// number is a better match.
void indexVoices(EspeakState& espeak) {
    for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        if (!(*voice)->languages || !(*voice)->identifier) continue;
        for (const char* entry = (*voice)->languages; *entry; entry += std::strlen(entry + 1) + 2) {
            const int priority = static_cast<unsigned char>(entry[0]);
            const std::string language = entry + 1;
            auto found = espeak.voiceByLanguage.find(language);
            if (found == espeak.voiceByLanguage.end() || priority < found->second.first)
                espeak.voiceByLanguage[language] = {priority, (*voice)->identifier};
        }
    }
}

void startEspeak() {
    static std::once_flag started;
    std::call_once(started, [] {
        EspeakState& espeak = state();
        std::lock_guard lock(espeak.mutex);
        // Samples come back in slices of 50 ms, so a stop is heard at once.
        espeak.sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, 0);
        if (espeak.sampleRate <= 0) {
            consoleLog("speech: espeak-ng could not start; nothing will be spoken");
            return;
        }
        espeak_SetSynthCallback(onSamples);
        indexVoices(espeak);
    });
}

std::string lowered(std::string text) {
    std::replace(text.begin(), text.end(), '_', '-');
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

EspeakSpeechEngine::EspeakSpeechEngine() { startEspeak(); }

bool EspeakSpeechEngine::isAvailable() const { return sampleRate() > 0; }

int EspeakSpeechEngine::sampleRate() const {
    std::lock_guard lock(state().mutex);
    return state().sampleRate;
}

std::optional<std::string> EspeakSpeechEngine::voiceForLanguage(const std::string& code) {
    startEspeak();
    const std::string language = lowered(code);
    const std::string primary = language.substr(0, language.find('-'));
    EspeakState& espeak = state();
    std::lock_guard lock(espeak.mutex);
    for (const std::string& candidate : {language, primary}) {
        if (auto found = espeak.voiceByLanguage.find(candidate); found != espeak.voiceByLanguage.end())
            return found->second.second;
    }
    return std::nullopt;
}

int EspeakSpeechEngine::wordsPerMinute(float rate) {
    // Half the maximum relative rate is the platform's normal speaking speed, so 0.5 maps to
    // espeak-ng's normal rate (175 words a minute), not to half its fastest.
    const long words = std::lround(static_cast<double>(rate) * 2.0 * espeakRATE_NORMAL);
    return static_cast<int>(std::clamp<long>(words, espeakRATE_MINIMUM, espeakRATE_MAXIMUM));
}

bool EspeakSpeechEngine::synthesize(const Utterance& utterance, const SampleHandler& handler) {
    if (utterance.text.empty()) return true;
    const std::string voice = voiceForLanguage(utterance.language).value_or(defaultVoice);
    EspeakState& espeak = state();
    std::lock_guard lock(espeak.mutex);
    if (espeak.sampleRate <= 0) return false;
    espeak_SetVoiceByName(voice.c_str());
    espeak_SetParameter(espeakRATE, wordsPerMinute(utterance.rate), 0);
    espeak.handler = &handler;
    espeak.stopped = false;
    const espeak_ERROR error = espeak_Synth(utterance.text.c_str(), utterance.text.size() + 1, 0,
                                            POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak.handler = nullptr;
    return error == EE_OK && !espeak.stopped;
}

}  // namespace orvid
