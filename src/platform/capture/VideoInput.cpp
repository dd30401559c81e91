#include "platform/capture/VideoInput.h"

#include <array>
#include <fstream>

#include "platform/image/FrameLimit.h"
#include "platform/image/ImageCv.h"
#include "platform/image/ImageHeader.h"
#include "platform/image/OpenCvQuietly.h"

namespace orvid {

namespace {

// The header of a picture at the file's start; a GIF is played as a video, and its size is
// checked before the back end decodes a frame of it.
ImageHeader headerAtStart(const std::string& path) {
    std::array<std::uint8_t, 64> start{};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(start.data()), start.size());
    return ImageHeader::read(start.data(), static_cast<std::size_t>(in.gcount()));
}

}  // namespace

std::unique_ptr<VideoInput> VideoInput::open(const std::string& path, std::string& problem) {
    problem.clear();
    const ImageHeader header = headerAtStart(path);
    if (header.isStillPicture()) return nullptr;
    if (header.format == ImageHeader::Format::gif) {
        problem = videoFrameSizeProblem(header.width, header.height);
        if (!problem.empty()) return nullptr;
    }
    auto video = std::unique_ptr<VideoInput>(new VideoInput());
    OpenCvQuietly quiet;
    try {
        if (!video->capture_.open(path, cv::CAP_FFMPEG)) return nullptr;
    } catch (const cv::Exception&) {
        return nullptr;
    }
    problem = video->sizeProblem();
    if (!problem.empty()) return nullptr;
    return video;
}

std::string VideoInput::sizeProblem() const {
    const double width = capture_.get(cv::CAP_PROP_FRAME_WIDTH);
    const double height = capture_.get(cv::CAP_PROP_FRAME_HEIGHT);
    // A stream that does not tell its size before its first frame is measured frame by frame.
    if (!(width > 0) || !(height > 0)) return {};
    return videoFrameSizeProblem(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
}

bool VideoInput::keepStoredOrientation() {
    OpenCvQuietly quiet;
    try {
        return capture_.set(cv::CAP_PROP_ORIENTATION_AUTO, 0) &&
               capture_.get(cv::CAP_PROP_ORIENTATION_AUTO) == 0;
    } catch (const cv::Exception&) {
        return false;
    }
}

cv::Mat VideoInput::read() {
    if (atLimit_) return {};
    OpenCvQuietly quiet;
    if (framesRead_ >= kMaxFileFrames || pixelsRead_ >= kMaxFilePixels) {
        // One more frame is looked for, not decoded into a picture: whether the limit cut the file.
        atLimit_ = true;
        try {
            leftUnread_ = capture_.grab();
        } catch (const cv::Exception&) {
        }
        return {};
    }
    cv::Mat frame;
    try {
        if (!capture_.read(frame)) frame.release();
    } catch (const cv::Exception&) {
        frame.release();
    }
    // A stream may change its size midway; a frame above the limit ends it.
    if (!frame.empty() && !videoFrameSizeProblem(frame.cols, frame.rows).empty()) frame.release();
    ++framesRead_;
    pixelsRead_ += static_cast<std::int64_t>(frame.total());
    return scaledWithin(frame, kMaxWorkingPixels);
}

double VideoInput::frameRate() const { return capture_.get(cv::CAP_PROP_FPS); }

}  // namespace orvid
