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

}  // namespace orvid
