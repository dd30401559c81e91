#include "platform/image/OpenCvQuietly.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <opencv2/core/utils/logger.hpp>

namespace orvid {

namespace {

struct QuietState {
    std::mutex mutex;
    int guards = 0;
    cv::utils::logging::LogLevel saved = cv::utils::logging::LOG_LEVEL_INFO;
};

QuietState& quietState() {
    static QuietState state;
    return state;
}

// FFmpeg, behind OpenCV's video back end, writes its own complaints ("moov atom not found") to
// stderr past OpenCV's log level. Its messages all pass through one callback: a filter that drops
// those of a thread inside a guard and hands the others to FFmpeg's default. The functions are
// looked up by name in the FFmpeg library OpenCV has loaded, so the project needs no FFmpeg
// headers or link of its own; without them nothing is filtered.
using FfmpegLogCallback = void (*)(void*, int, const char*, va_list);
thread_local int quietGuardsOfThisThread = 0;
std::atomic<int> quietGuardsOfEveryThread{0};
FfmpegLogCallback ffmpegDefaultCallback = nullptr;

void ffmpegLogUnlessQuiet(void* context, int level, const char* format, va_list arguments) {
    if (quietGuardsOfThisThread > 0 || quietGuardsOfEveryThread.load() > 0) return;
    ffmpegDefaultCallback(context, level, format, arguments);
}

void installFfmpegFilter() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto setCallback =
            reinterpret_cast<void (*)(FfmpegLogCallback)>(dlsym(RTLD_DEFAULT, "av_log_set_callback"));
        auto defaultCallback =
            reinterpret_cast<FfmpegLogCallback>(dlsym(RTLD_DEFAULT, "av_log_default_callback"));
        if (!setCallback || !defaultCallback) return;
        ffmpegDefaultCallback = defaultCallback;
        setCallback(&ffmpegLogUnlessQuiet);
    });
}

}  // namespace

OpenCvQuietly::OpenCvQuietly() {
    installFfmpegFilter();
    ++quietGuardsOfThisThread;
    QuietState& state = quietState();
    std::lock_guard lock(state.mutex);
    if (state.guards++ == 0)
        state.saved = cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
}

OpenCvQuietly::~OpenCvQuietly() {
    --quietGuardsOfThisThread;
    QuietState& state = quietState();
    std::lock_guard lock(state.mutex);
    if (--state.guards == 0) cv::utils::logging::setLogLevel(state.saved);
}

FfmpegQuietly::FfmpegQuietly() {
    installFfmpegFilter();
    ++quietGuardsOfEveryThread;
}

FfmpegQuietly::~FfmpegQuietly() { --quietGuardsOfEveryThread; }

}  // namespace orvid
