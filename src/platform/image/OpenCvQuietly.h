#pragma once

namespace orvid {

// Silences OpenCV's log, and FFmpeg's log on the calling thread, while it lives. OpenCV's video
// back ends and FFmpeg complain on their own when they probe a file or a device that is not
// theirs; the capture set-up reports the problem itself in one clear line. Guards may nest and
// overlap across threads: OpenCV's level in force before the first one is restored when the last
// one ends.
class OpenCvQuietly {
public:
    OpenCvQuietly();
    ~OpenCvQuietly();
    OpenCvQuietly(const OpenCvQuietly&) = delete;
    OpenCvQuietly& operator=(const OpenCvQuietly&) = delete;
};

// Silences FFmpeg's log on every thread while it lives. FFmpeg's decoders complain of a damaged
// video from threads of their own, which a guard on the reading thread does not reach; a video
// being read holds one. FFmpeg is used only through OpenCV's video back end, so nothing else is
// silenced.
class FfmpegQuietly {
public:
    FfmpegQuietly();
    ~FfmpegQuietly();
    FfmpegQuietly(const FfmpegQuietly&) = delete;
    FfmpegQuietly& operator=(const FfmpegQuietly&) = delete;
};

}  // namespace orvid
