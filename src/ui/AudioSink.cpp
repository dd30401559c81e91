#include "ui/AudioSink.h"

#include "platform/Console.h"
#include "ui/AlsaAudioSink.h"
#include "ui/SilentAudioSink.h"

namespace orvid {

std::shared_ptr<AudioSink> AudioSink::systemSink() {
    if (auto device = AlsaAudioSink::open()) return device;
    consoleLog("speech: no sound output; prompts are spoken silently");
    return std::make_shared<SilentAudioSink>();
}

}  // namespace orvid
