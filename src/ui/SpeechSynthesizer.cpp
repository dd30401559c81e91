/*
 * Speaks queued utterances on one worker thread, started by the constructor, which waits on a
 * condition variable. The worker speaks each utterance through the engine into the sink with the
 * mutex released. A generation counter, raised by every stop and by the destructor, tells a
 * running synthesis it is no longer wanted, and the sink's interrupt cuts audio already written.
 * speaking_ and the queue, both guarded by the mutex, back isSpeaking and waitUntilSilent.
 */
#include "ui/SpeechSynthesizer.h"

namespace orvid {

SpeechSynthesizer::SpeechSynthesizer(std::shared_ptr<SpeechEngine> engine, std::shared_ptr<AudioSink> sink)
    : engine_(std::move(engine)), sink_(std::move(sink)), worker_([this] { run(); }) {}

SpeechSynthesizer::~SpeechSynthesizer() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        queue_.clear();
    }
    // Raising the generation makes an utterance in mid-synthesis stop at its next batch of
    // samples, so join does not wait for it to finish.
    ++generation_;
    sink_->interrupt();
    changed_.notify_all();
    worker_.join();
}

void SpeechSynthesizer::speak(Utterance utterance) {
    if (utterance.text.empty()) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(utterance));
    }
    changed_.notify_all();
}

void SpeechSynthesizer::stopSpeaking() {
    {
        std::lock_guard lock(mutex_);
        queue_.clear();
        ++generation_;
    }
    sink_->interrupt();
}

bool SpeechSynthesizer::isSpeaking() const {
    std::lock_guard lock(mutex_);
    return speaking_ || !queue_.empty();
}

bool SpeechSynthesizer::waitUntilSilent(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return !speaking_ && queue_.empty(); });
}

void SpeechSynthesizer::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        if (closing_) return;
        const Utterance utterance = std::move(queue_.front());
        queue_.pop_front();
        speaking_ = true;
        // Read under the lock: a stop after this point silences this utterance.
        const std::uint64_t generation = generation_;
        lock.unlock();
        speakOne(utterance, generation);
        lock.lock();
        speaking_ = false;
        changed_.notify_all();
    }
}

void SpeechSynthesizer::speakOne(const Utterance& utterance, std::uint64_t generation) {
    const auto stillWanted = [this, generation] { return generation_ == generation; };
    if (!stillWanted()) return;
    sink_->begin(engine_->sampleRate());
    engine_->synthesize(utterance, [&](std::span<const std::int16_t> samples) {
        if (!stillWanted()) return false;
        sink_->write(samples);
        return stillWanted();
    });
    // Tells the sink whether this utterance was cut short by a stop.
    sink_->end(!stillWanted());
}

}  // namespace orvid
