/*
 * Drives the speech path with a real espeak-ng engine. VoiceUtils passes texts and locales to a
 * SpeechSynthesizer, which runs each Utterance through a SpeechEngine and hands the samples to an
 * AudioSink. The engine is wrapped to record what it was asked and how many samples it produced.
 * The sink keeps samples in memory and can hold its first write, standing for a busy device, so a
 * cancel can be seen mid-utterance. waitUntilSilent bounds every wait on speech, and the last test
 * runs the ALSA sink against the "null" device, skipping when ALSA cannot be loaded.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ui/AlsaAudioSink.h"
#include "ui/EspeakSpeechEngine.h"
#include "ui/VoiceUtils.h"

using namespace std::chrono_literals;
using orvid::AlsaAudioSink;
using orvid::AudioSink;
using orvid::EspeakSpeechEngine;
using orvid::SpeechEngine;
using orvid::SpeechSynthesizer;
using orvid::Utterance;
using orvid::VoiceUtils;

namespace {

// espeak-ng with a record of what it was asked to say and how many samples each text gave.
class RecordingEngine : public SpeechEngine {
public:
    // samples counts what espeak handed out for this utterance.
    struct Spoken {
        Utterance utterance;
        std::size_t samples = 0;
    };

    int sampleRate() const override { return espeak_.sampleRate(); }
    // The entry is added before synthesis starts, so an utterance appears even if it yields no
    // samples. The mutex lets the test read the record while samples are still being counted.
    bool synthesize(const Utterance& utterance, const SampleHandler& handler) override {
        {
            std::lock_guard lock(mutex_);
            spoken_.push_back({utterance, 0});
        }
        // The handler's own result is returned to espeak, so a stop asked for by the synthesizer
        // still ends synthesis, and the count covers only samples actually passed on.
        return espeak_.synthesize(utterance, [&](std::span<const std::int16_t> samples) {
            {
                std::lock_guard lock(mutex_);
                // back() is the entry pushed above, which holds as long as utterances are
                // synthesized one at a time.
                spoken_.back().samples += samples.size();
            }
            return handler(samples);
        });
    }
    std::vector<Spoken> spoken() const {
        std::lock_guard lock(mutex_);
        return spoken_;
    }

private:
    EspeakSpeechEngine espeak_;
    mutable std::mutex mutex_;
    std::vector<Spoken> spoken_;
};

// Keeps the samples of each utterance in memory. With `holdPlayback`, the first write waits, as
// a busy sound device would, until the sink is interrupted.
class MemorySink : public AudioSink {
public:
    explicit MemorySink(bool holdPlayback = false) : holding_(holdPlayback) {}

    // Each begin opens a new recording that the following writes and end fill in.
    void begin(int) override {
        std::lock_guard lock(mutex_);
        utterances_.push_back({});
    }
    void write(std::span<const std::int16_t> samples) override {
        std::unique_lock lock(mutex_);
        utterances_.back().samples.insert(utterances_.back().samples.end(), samples.begin(), samples.end());
        // Wakes waitUntilPlaying; then, while holding, the write waits until interrupt clears the
        // flag. holding_ is never set again, so later writes pass straight through.
        playing_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !holding_; });
    }
    void end(bool interrupted) override {
        std::lock_guard lock(mutex_);
        utterances_.back().interrupted = interrupted;
    }
    void interrupt() override {
        std::lock_guard lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }

    // Returns true once any write has happened, or false after 10 s without one.
    bool waitUntilPlaying() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return playing_; });
    }
    struct Recording {
        std::vector<std::int16_t> samples;
        bool interrupted = false;
    };
    std::vector<Recording> utterances() const {
        std::lock_guard lock(mutex_);
        return utterances_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_;
    bool playing_ = false;
    std::vector<Recording> utterances_;
};

struct Speaker {
    // Members are built in declaration order: engine and sink exist before the synthesizer that
    // takes them, and voice is given that synthesizer.
    explicit Speaker(bool holdPlayback = false)
        : engine(std::make_shared<RecordingEngine>()),
          sink(std::make_shared<MemorySink>(holdPlayback)),
          synthesizer(std::make_shared<SpeechSynthesizer>(engine, sink)),
          voice(synthesizer) {}

    std::shared_ptr<RecordingEngine> engine;
    std::shared_ptr<MemorySink> sink;
    std::shared_ptr<SpeechSynthesizer> synthesizer;
    VoiceUtils voice;
};

}  // namespace

TEST(Speech, TwoTextsWithoutCancelAreBothSpokenInOrder) {
    Speaker speaker;
    speaker.voice.infoSpeech("Placez votre visage dans le cadre", "fr-FR");
    speaker.voice.infoSpeech("Blink your eyes", "en-EN");
    ASSERT_TRUE(speaker.synthesizer->waitUntilSilent(30s));

    const auto spoken = speaker.engine->spoken();
    ASSERT_EQ(spoken.size(), 2u);
    EXPECT_EQ(spoken[0].utterance.text, "Placez votre visage dans le cadre");
    EXPECT_EQ(spoken[1].utterance.text, "Blink your eyes");
    const auto recorded = speaker.sink->utterances();
    ASSERT_EQ(recorded.size(), 2u);
    for (std::size_t index = 0; index < 2; ++index) {
        EXPECT_GT(recorded[index].samples.size(), 1000u) << index;  // more than a click of sound
        // The sink received exactly the samples the engine produced, none lost or added.
        EXPECT_EQ(recorded[index].samples.size(), spoken[index].samples) << index;
        EXPECT_FALSE(recorded[index].interrupted) << index;
    }
}

TEST(Speech, CancelStopsTheTextBeingSpokenAndDropsTheQueuedOne) {
    // holdPlayback makes the first write block, so the cancel below lands while the first text is
    // being played.
    Speaker speaker(true);
    speaker.voice.infoSpeech("Tournez la tête à gauche puis revenez au centre", "fr-FR");
    speaker.voice.infoSpeech("Souriez", "fr-FR");
    // Without this wait the cancel could arrive before any sound, and the mid-utterance
    // interruption would not be exercised.
    ASSERT_TRUE(speaker.sink->waitUntilPlaying());
    speaker.voice.cancelVoice();
    ASSERT_TRUE(speaker.synthesizer->waitUntilSilent(30s));

    const auto recorded = speaker.sink->utterances();
    ASSERT_EQ(recorded.size(), 1u);  // the queued text never started
    EXPECT_FALSE(recorded[0].samples.empty());
    EXPECT_TRUE(recorded[0].interrupted);
    const auto spoken = speaker.engine->spoken();
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(recorded[0].samples.size(), spoken[0].samples);  // synthesis stopped at the cut

    // The helper speaks again after a stop.
    speaker.voice.infoSpeech("Souriez", "fr-FR");
    // The sink no longer holds, so the new text plays through.
    ASSERT_TRUE(speaker.synthesizer->waitUntilSilent(30s));
    ASSERT_EQ(speaker.sink->utterances().size(), 2u);
    EXPECT_FALSE(speaker.sink->utterances()[1].samples.empty());
}

TEST(Speech, CancelWhileSilentChangesNothing) {
    Speaker speaker;
    // A cancel with nothing queued or playing.
    speaker.voice.cancelVoice();
    EXPECT_FALSE(speaker.synthesizer->isSpeaking());
    speaker.voice.infoSpeech("Bonjour", "fr-FR");
    ASSERT_TRUE(speaker.synthesizer->waitUntilSilent(30s));
    EXPECT_EQ(speaker.sink->utterances().size(), 1u);
}

TEST(Speech, EveryLocaleIsSpokenAtHalfTheMaximumRateUnknownOnesInTheDefaultVoice) {
    Speaker speaker;
    for (const char* language : {"fr-FR", "ar-AR", "en-EN", "xx-YY", ""})
        speaker.voice.infoSpeech("123", language);
    // Six requests are made, but only five reach the engine.
    speaker.voice.infoSpeech("", "fr-FR");  // an empty text never reaches the engine
    ASSERT_TRUE(speaker.synthesizer->waitUntilSilent(60s));
    const auto spoken = speaker.engine->spoken();
    ASSERT_EQ(spoken.size(), 5u);
    for (const auto& entry : spoken) {
        // Unknown and empty locales still yield speech.
        EXPECT_GT(entry.samples, 1000u) << entry.utterance.language;
        // Each utterance is given a rate of 0.5 by VoiceUtils.
        EXPECT_FLOAT_EQ(entry.utterance.rate, 0.5f) << entry.utterance.language;
    }
}

TEST(Speech, LocalesMapToEspeakVoicesAndRatesToWordsPerMinute) {
    // "FR_fr" is accepted alongside "fr-FR", so the lookup does not depend on case or on "-"
    // versus "_".
    for (const char* language : {"fr-FR", "ar-AR", "en-EN", "FR_fr"})
        EXPECT_TRUE(EspeakSpeechEngine::voiceForLanguage(language)) << language;
    EXPECT_NE(EspeakSpeechEngine::voiceForLanguage("fr-FR"), EspeakSpeechEngine::voiceForLanguage("ar-AR"));
    EXPECT_FALSE(EspeakSpeechEngine::voiceForLanguage("xx-YY"));
    EXPECT_FALSE(EspeakSpeechEngine::voiceForLanguage(""));

    // The mapping is pinned at four points: 0 gives 80 words rather than 0, 0.5 gives 175, 1 gives
    // 350, and 5 gives 450 rather than anything higher.
    EXPECT_EQ(EspeakSpeechEngine::wordsPerMinute(0.5f), 175);  // espeak-ng's normal rate
    EXPECT_EQ(EspeakSpeechEngine::wordsPerMinute(1.0f), 350);
    EXPECT_EQ(EspeakSpeechEngine::wordsPerMinute(0.0f), 80);
    EXPECT_EQ(EspeakSpeechEngine::wordsPerMinute(5.0f), 450);
}

TEST(Speech, TheSharedHelperIsMadeOnceAndNeverBlocksWithoutASoundDevice) {
    // Eight threads call shared() at once, and every one must get the same address.
    std::vector<VoiceUtils*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&seen, index] { seen[index] = &VoiceUtils::shared(); });
    for (auto& thread : threads) thread.join();
    for (VoiceUtils* voice : seen) EXPECT_EQ(voice, seen.front());

    VoiceUtils::shared().infoSpeech("Bonjour", "fr-FR");
    VoiceUtils::shared().infoSpeech("Au revoir", "fr-FR");
    VoiceUtils::shared().cancelVoice();
    EXPECT_TRUE(VoiceUtils::shared().speechSynthesizer()->waitUntilSilent(30s));
}

// ALSA's "null" device takes samples without sound hardware, so the run-time bound calls are
// exercised for real: the device opens for an utterance, takes it whole, and an interruption
// leaves it at once.
TEST(Speech, TheAlsaSinkPlaysOnTheNullDeviceAndRefusesAMissingOne) {
    EXPECT_FALSE(AlsaAudioSink::open("no_such_device"));
    const auto sink = AlsaAudioSink::open("null");
    if (!sink) GTEST_SKIP() << "no ALSA library on this machine";

    // 22050 samples at 22050 Hz, one second of constant sound.
    const std::vector<std::int16_t> second(22050, 1000);
    sink->begin(22050);
    EXPECT_TRUE(sink->isPlaying());
    sink->write(second);
    sink->end(false);
    EXPECT_FALSE(sink->isPlaying());

    sink->begin(22050);
    // The interrupt comes before the write, which must then return without playing the second
    // through.
    sink->interrupt();
    sink->write(second);
    sink->end(true);
    EXPECT_FALSE(sink->isPlaying());

    // A synthesizer with a real engine drives the ALSA sink end to end.
    SpeechSynthesizer synthesizer(std::make_shared<EspeakSpeechEngine>(), sink);
    synthesizer.speak({"Bonjour", "fr-FR", 0.5f});
    EXPECT_TRUE(synthesizer.waitUntilSilent(30s));
}
