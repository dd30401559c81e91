#include "ui/AlsaAudioSink.h"

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace orvid {

// The few ALSA calls used, with the values of the constants they take.
struct AlsaAudioSink::Library {
    static constexpr int streamPlayback = 0;
    static constexpr int formatS16LittleEndian = 2;
    static constexpr int accessInterleaved = 3;
    static constexpr int openNonBlocking = 1;
    static constexpr unsigned latencyMicroseconds = 100000;

    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    int (*open)(void**, const char*, int, int) = nullptr;
    int (*setParams)(void*, int, int, unsigned, unsigned, int, unsigned) = nullptr;
    long (*writeFrames)(void*, const void*, unsigned long) = nullptr;
    int (*recover)(void*, int, int) = nullptr;
    int (*setNonBlocking)(void*, int) = nullptr;
    int (*delay)(void*, long*) = nullptr;
    int (*drop)(void*) = nullptr;
    int (*close)(void*) = nullptr;
    int (*setErrorHandler)(ErrorHandler) = nullptr;

    bool loaded() const {
        return open && setParams && writeFrames && recover && setNonBlocking && delay && drop && close &&
               setErrorHandler;
    }
};

namespace {

// ALSA prints its own errors unless told otherwise; a missing device is not worth a line each time.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

template <typename Function>
void bind(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
}

const AlsaAudioSink::Library* loadAlsa() {
    static const AlsaAudioSink::Library* library = []() -> const AlsaAudioSink::Library* {
        void* handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        static AlsaAudioSink::Library alsa;
        bind(handle, "snd_pcm_open", alsa.open);
        bind(handle, "snd_pcm_set_params", alsa.setParams);
        bind(handle, "snd_pcm_writei", alsa.writeFrames);
        bind(handle, "snd_pcm_recover", alsa.recover);
        bind(handle, "snd_pcm_nonblock", alsa.setNonBlocking);
        bind(handle, "snd_pcm_delay", alsa.delay);
        bind(handle, "snd_pcm_drop", alsa.drop);
        bind(handle, "snd_pcm_close", alsa.close);
        bind(handle, "snd_lib_error_set_handler", alsa.setErrorHandler);
        if (!alsa.loaded()) return nullptr;
        alsa.setErrorHandler(ignoreAlsaError);
        return &alsa;
    }();
    return library;
}

}  // namespace

std::shared_ptr<AlsaAudioSink> AlsaAudioSink::open(const std::string& device) {
    const Library* alsa = loadAlsa();
    if (!alsa) return nullptr;
    void* probe = nullptr;
    if (alsa->open(&probe, device.c_str(), Library::streamPlayback, Library::openNonBlocking) < 0)
        return nullptr;
    alsa->close(probe);
    return std::shared_ptr<AlsaAudioSink>(new AlsaAudioSink(*alsa, device));
}

AlsaAudioSink::~AlsaAudioSink() { close(); }

void AlsaAudioSink::begin(int sampleRate) {
    close();
    interrupted_ = false;
    if (sampleRate <= 0) return;
    void* device = nullptr;
    // Opened without waiting (a device another program holds is skipped, not waited for), then
    // written with blocking writes that follow the playback.
    if (library_.open(&device, deviceName_.c_str(), Library::streamPlayback, Library::openNonBlocking) < 0)
        return;
    if (library_.setNonBlocking(device, 0) < 0 ||
        library_.setParams(device, Library::formatS16LittleEndian, Library::accessInterleaved, 1,
                           static_cast<unsigned>(sampleRate), 1, Library::latencyMicroseconds) < 0) {
        library_.close(device);
        return;
    }
    device_ = device;
}

void AlsaAudioSink::write(std::span<const std::int16_t> samples) {
    while (device_ && !samples.empty() && !interrupted_) {
        long written = library_.writeFrames(device_, samples.data(), samples.size());
        if (written < 0) written = library_.recover(device_, static_cast<int>(written), 1);
        if (written < 0) {
            close();  // the device went away: the rest of the utterance is dropped
            return;
        }
        samples = samples.subspan(static_cast<std::size_t>(written));
    }
}

void AlsaAudioSink::end(bool interrupted) {
    if (!device_) return;
    // Waits for the device to play what it holds, a little at a time so an interruption is heard.
    long pending = 0;
    while (!interrupted && !interrupted_ && library_.delay(device_, &pending) == 0 && pending > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close();
}

void AlsaAudioSink::interrupt() { interrupted_ = true; }

void AlsaAudioSink::close() {
    if (!device_) return;
    library_.drop(device_);
    library_.close(device_);
    device_ = nullptr;
}

}  // namespace orvid
