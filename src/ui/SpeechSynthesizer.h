#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "ui/AudioSink.h"
#include "ui/SpeechEngine.h"

namespace orvid {

// A queue of speech spoken in the background by a thread of its own: utterances are spoken one
// after the other, in the order they were given; a stop silences the one being spoken at once
// and drops those still waiting.
class SpeechSynthesizer {
public:
    SpeechSynthesizer(std::shared_ptr<SpeechEngine> engine, std::shared_ptr<AudioSink> sink);
    ~SpeechSynthesizer();
    SpeechSynthesizer(const SpeechSynthesizer&) = delete;
    SpeechSynthesizer& operator=(const SpeechSynthesizer&) = delete;

    // Queues the utterance behind the ones not yet finished and returns at once.
    void speak(Utterance utterance);
    // Stops in the middle of a word and drops the queue; nothing happens when silent.
    void stopSpeaking();
    bool isSpeaking() const;
    // True once the queue is empty and nothing is being spoken, false when the time ran out.
    bool waitUntilSilent(std::chrono::milliseconds timeout) const;

private:
    void run();
    void speakOne(const Utterance& utterance, std::uint64_t generation);

    std::shared_ptr<SpeechEngine> engine_;
    std::shared_ptr<AudioSink> sink_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Utterance> queue_;
    bool speaking_ = false;
    bool closing_ = false;
    // Raised by every stop; an utterance started under an older value is silenced.
    std::atomic<std::uint64_t> generation_{0};
    std::thread worker_;
};

}  // namespace orvid
