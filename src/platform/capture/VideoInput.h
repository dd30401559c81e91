#pragma once
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>

#include "platform/image/OpenCvQuietly.h"

namespace orvid {

// The frames of a video file through OpenCV's FFmpeg back end, each within the video frame limit
// and no more of them than a file's limits (FrameLimit.h): never an exception, and nothing of the
// back end's own log on standard error.
// Not thread-safe: one reader at a time.
class VideoInput {
public:
    // Nothing when the file is no video the back end opens, or its frames are above the limit;
    // then `problem` says why, or is empty when the file simply is not a video. A still picture
    // is never opened as a video: the back end would decode it without the picture checks.
    static std::unique_ptr<VideoInput> open(const std::string& path, std::string& problem);

    // Asks for the frames as stored, for a caller that turns them itself. False when the back end
    // turns them regardless.
    bool keepStoredOrientation();
    // The next frame, 8-bit BGR, scaled down to kMaxWorkingPixels when it has more; empty at the
    // end, on a read error, for a frame above the limit, or once the file's frames or pixels
    // reach their limit.
    cv::Mat read();
    // Frames per second as the file says; 0 or less, or not a number, when it does not.
    double frameRate() const;
    // Whether read stopped at the file's limit of frames or pixels with frames still in the file:
    // they are left unread.
    bool leftUnread() const { return leftUnread_; }

private:
    VideoInput() = default;
    std::string sizeProblem() const;

    FfmpegQuietly quietDecoders_;  // declared first, so that it outlives the capture's threads
    cv::VideoCapture capture_;
    std::int64_t framesRead_ = 0;
    std::int64_t pixelsRead_ = 0;  // decoded, before any scaling
    bool atLimit_ = false;
    bool leftUnread_ = false;
};

}  // namespace orvid
