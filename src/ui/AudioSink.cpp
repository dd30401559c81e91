/*
 * Chooses the sound output: the default ALSA device when it opens, otherwise a silent sink. It
 * reports the missing output once per process, when asked.
 */
#include "ui/AudioSink.h"

#include <atomic>
#include <mutex>

#include "platform/base/Console.h"
#include "ui/AlsaAudioSink.h"
#include "ui/SilentAudioSink.h"

namespace orvid {

namespace {
std::atomic<bool> reportsMissingOutput{false};
// Keeps the message to one line however many times a sink is requested, even from several threads.
std::once_flag missingOutputReported;
}  // namespace

void AudioSink::setReportsMissingOutput(bool reports) { reportsMissingOutput = reports; }

std::shared_ptr<AudioSink> AudioSink::systemSink() {
    if (auto device = AlsaAudioSink::open()) return device;
    if (reportsMissingOutput)
        std::call_once(missingOutputReported,
                       [] { consoleLog("speech: no sound output; prompts are spoken silently"); });
    return std::make_shared<SilentAudioSink>();
}

}  // namespace orvid
