// The selfie frame loop on one core: each frame of a real hand-held selfie video, brought into the
// 960x540 selfie buffer, is judged by the liveness state machine (face detection, landmarks, the
// moves' counters), and the machine is reset after a rejected frame, as the selfie screen does.
// One iteration is one frame, in the video's order, timed by hand: the buffer is made outside the
// timing. Reports milliseconds per frame (mean as the time, worst as max_ms, and the means over the
// accepted frames, one well-placed face, and the rejected ones) and the share of accepted frames.
// The buffer is the centred portrait slice of the landscape video, as for a webcam: the people
// often stand beside it. The process pins itself to one CPU, the first of those it may run on
// (`taskset -c N` chooses it); the loop runs at 30 frames a second, so 33 ms is the most a frame
// may take. The detector's selfie call is also timed alone, to tell its share.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>

#include "platform/capture/SelfieBuffer.h"
#include "selfie/faceAntispoofingProcess.h"

namespace {

using namespace orvid;
using Clock = std::chrono::steady_clock;

std::string videoPath() {
    const char* path = std::getenv("ORVID_SELFIE_VIDEO");
    return path && *path ? path : ORVID_SELFIE_VIDEO;
}

// Pins the process to the first CPU it may run on; that CPU, or -1 when it cannot.
int pinToOneCpu() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof(one), &one) == 0 ? cpu : -1;
    }
    return -1;
}

// Opens the video and counts its frames.
int frameCount(cv::VideoCapture& video) {
    if (!video.open(videoPath())) return 0;
    return static_cast<int>(video.get(cv::CAP_PROP_FRAME_COUNT));
}

// The next frame as the front camera's buffer: Debian's OpenCV hands this video's frames upside
// down once it has applied the file's rotation.
Image nextSelfieBuffer(cv::VideoCapture& video) {
    cv::Mat frame;
    if (!video.read(frame)) return {};
    cv::rotate(frame, frame, cv::ROTATE_180);
    return SelfieBuffer::fromUpright(frame);
}

// Times `judge` on every frame of the video, one frame an iteration; judge answers whether the
// frame was accepted.
void timeFrames(benchmark::State& state, const std::function<bool(const Image&)>& judge) {
    const int cpu = pinToOneCpu();
    cv::setNumThreads(1);
    cv::VideoCapture video;
    if (frameCount(video) <= 0) return state.SkipWithError(("cannot read the video " + videoPath()).c_str());
    {
        cv::VideoCapture warmUp;
        frameCount(warmUp);
        judge(nextSelfieBuffer(warmUp));  // the models are loaded outside the timing
    }
    double worstMs = 0, acceptedMs = 0, rejectedMs = 0;
    int accepted = 0, timed = 0;
    for (auto _ : state) {
        Image buffer = nextSelfieBuffer(video);
        if (buffer.empty() && frameCount(video) > 0)
            buffer = nextSelfieBuffer(video);  // from the start again
        if (buffer.empty()) {
            state.SkipWithError("cannot read the video");
            break;
        }
        const auto start = Clock::now();
        const bool ok = judge(buffer);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.SetIterationTime(ms / 1e3);
        worstMs = std::max(worstMs, ms);
        (ok ? acceptedMs : rejectedMs) += ms;
        accepted += ok ? 1 : 0;
        ++timed;
    }
    state.SetLabel(cpu >= 0 ? "pinned to cpu " + std::to_string(cpu) : "not pinned");
    state.counters["max_ms"] = worstMs;
    state.counters["accepted_ms"] = accepted ? acceptedMs / accepted : 0;
    state.counters["rejected_ms"] = timed > accepted ? rejectedMs / (timed - accepted) : 0;
    state.counters["accepted_share"] = timed ? static_cast<double>(accepted) / timed : 0;
}

// The whole loop: the state machine's frame call, and its reset after a rejected frame.
void selfieFrameLoop(benchmark::State& state) {
    faceAntispoofingProcess process;
    timeFrames(state, [&process](const Image& buffer) {
        bool ok = false;
        process.faceImageDidReady(buffer,
                                  [&ok](const std::vector<FaceFeature>&, bool judged) { ok = judged; });
        if (!ok) process.flush();
        return ok;
    });
}

// The detector's selfie call alone (detection, landmarks, eyes and smile); accepted: one face.
void selfieFaceDetection(benchmark::State& state) {
    orvFaceDetector detector;
    timeFrames(state, [&detector](const Image& buffer) {
        std::size_t faces = 0;
        detector.recognize(buffer, [&faces](const std::vector<FaceFeature>& found) { faces = found.size(); });
        return faces == 1;
    });
}

// Every frame of the video, once.
int videoFrames() {
    cv::VideoCapture video;
    return std::max(1, frameCount(video));
}

}  // namespace

BENCHMARK(selfieFrameLoop)->UseManualTime()->Iterations(videoFrames())->Unit(benchmark::kMillisecond);
BENCHMARK(selfieFaceDetection)->UseManualTime()->Iterations(videoFrames())->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
