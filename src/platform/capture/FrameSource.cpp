#include "platform/capture/FrameSource.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <opencv2/videoio.hpp>
#include <utility>

#include "platform/image/ImageCv.h"
#include "platform/image/OpenCvQuietly.h"
#include "platform/capture/VideoInput.h"
#include "platform/capture/VideoRotation.h"

namespace orvid {

namespace {

constexpr double kDefaultFileRate = 30.0;

// The frame sizes a V4L2 device lists, over all its pixel formats; empty when it lists none.
std::vector<FrameSize> listedModes(const std::string& devicePath) {
    std::vector<FrameSize> modes;
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) return modes;
    v4l2_fmtdesc format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (format.index = 0; ::ioctl(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
        v4l2_frmsizeenum size{};
        size.pixel_format = format.pixelformat;
        for (size.index = 0; ::ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                modes.push_back(
                    {static_cast<int>(size.discrete.width), static_cast<int>(size.discrete.height)});
            } else {
                modes.push_back(
                    {static_cast<int>(size.stepwise.max_width), static_cast<int>(size.stepwise.max_height)});
                break;
            }
        }
    }
    ::close(fd);
    return modes;
}

FrameSize sizeOf(const cv::Mat& frame) { return {frame.cols, frame.rows}; }

cv::Mat turnedClockwise(const cv::Mat& frame, int degrees) {
    if (degrees == 0 || frame.empty()) return frame;
    cv::Mat turned;
    cv::rotate(frame, turned,
               degrees == 90    ? cv::ROTATE_90_CLOCKWISE
               : degrees == 180 ? cv::ROTATE_180
                                : cv::ROTATE_90_COUNTERCLOCKWISE);
    return turned;
}

class CameraSource : public FrameSource {
public:
    static std::unique_ptr<FrameSource> open(const CaptureSource& source, CapturePreset preset,
                                             CaptureSetup& setup) {
        const auto device = source.discovery.bestDevice(source.device);
        if (!device) {
            setup.error = kMissingCaptureDevices;
            return nullptr;
        }
        setup.input = *device;
        auto camera = std::unique_ptr<CameraSource>(new CameraSource());
        OpenCvQuietly quiet;
        try {
            if (!camera->capture_.open(*device, cv::CAP_V4L2)) {
                setup.error = "cannot open the camera '" + *device + "'";
                return nullptr;
            }
            camera->applyPreset(preset, source.photoSize, *device);
            camera->applyAutomaticModes(setup);
        } catch (const cv::Exception&) {
            setup.error = "cannot open the camera '" + *device + "'";
            return nullptr;
        }
        // A frame to check the camera delivers at the size it took; not handed out, since it is
        // stale by the time the session starts.
        const cv::Mat first = camera->read();
        if (first.empty()) {
            setup.error = "the camera '" + *device + "' delivers no frames";
            return nullptr;
        }
        setup.frameSize = sizeOf(first);
        const double rate = camera->capture_.get(cv::CAP_PROP_FPS);
        camera->rate_ = std::isfinite(rate) && rate > 0 ? rate : 0;
        setup.frameRate = camera->rate_;
        return camera;
    }

    cv::Mat next() override {
        // A camera never ends on its own; one that keeps failing to read has gone away.
        for (int attempt = 0; attempt < 3; ++attempt) {
            cv::Mat frame = read();
            if (!frame.empty()) return frame;
        }
        return {};
    }
    double frameRate() const override { return rate_; }
    bool isPaced() const override { return false; }

private:
    void applyPreset(CapturePreset preset, const std::optional<FrameSize>& photoSize,
                     const std::string& device) {
        FrameSize size = presetSize(preset);
        if (preset == CapturePreset::Photo) size = photoSize.value_or(photoMode(listedModes(device)));
        if (size.empty()) return;  // the camera's own size
        // Webcams give their large modes at a usable rate only compressed.
        capture_.set(cv::CAP_PROP_FOURCC, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
        capture_.set(cv::CAP_PROP_FRAME_WIDTH, size.width);
        capture_.set(cv::CAP_PROP_FRAME_HEIGHT, size.height);
    }

    void applyAutomaticModes(CaptureSetup& setup) {
        setup.autoFocus = capture_.set(cv::CAP_PROP_AUTOFOCUS, 1);
        // V4L2's exposure menu: 3 is the automatic (aperture priority) mode, 1 the manual one.
        setup.autoExposure = capture_.set(cv::CAP_PROP_AUTO_EXPOSURE, 3);
        setup.autoWhiteBalance = capture_.set(cv::CAP_PROP_AUTO_WB, 1);
    }

    cv::Mat read() {
        cv::Mat frame;
        try {
            if (!capture_.read(frame)) frame.release();
        } catch (const cv::Exception&) {
            frame.release();
        }
        return frame;
    }

    cv::VideoCapture capture_;
    double rate_ = 0;
};

class VideoFileSource : public FrameSource {
public:
    static std::unique_ptr<FrameSource> open(const std::string& path, CaptureSetup& setup) {
        auto source = std::unique_ptr<VideoFileSource>(new VideoFileSource());
        std::string problem;
        source->video_ = VideoInput::open(path, problem);
        if (source->video_) {
            // OpenCV's own orientation turns quarter-turned clips the wrong way round (see
            // VideoRotation): frames are taken as stored and turned here.
            if (source->video_->keepStoredOrientation())
                source->clockwise_ = VideoRotation::clockwiseDegrees(path);
            source->pending_ = source->read();
        }
        if (source->pending_.empty()) {
            setup.error = "cannot read '" + path + "' as a picture or a video" +
                          (problem.empty() ? "" : ": " + problem);
            return nullptr;
        }
        const double rate = source->video_->frameRate();
        source->rate_ = std::isfinite(rate) && rate > 0 && rate <= 1000 ? rate : kDefaultFileRate;
        setup.input = path;
        setup.frameSize = sizeOf(source->pending_);
        setup.frameRate = source->rate_;
        return source;
    }

    cv::Mat next() override {
        if (!pending_.empty()) return std::exchange(pending_, cv::Mat());
        return read();
    }
    double frameRate() const override { return rate_; }
    bool isPaced() const override { return true; }

private:
    cv::Mat read() { return turnedClockwise(video_->read(), clockwise_); }

    std::unique_ptr<VideoInput> video_;
    cv::Mat pending_;  // the frame read to check the file is a video, handed out first
    int clockwise_ = 0;
    double rate_ = kDefaultFileRate;
};

// Still pictures held one at a time: the picture on show, decoded when its turn comes and let go
// when the next one's does, so that many large pictures take the memory of one.
class StillsSource : public FrameSource {
public:
    StillsSource(std::vector<std::string> paths, cv::Mat first, int framesPerStill, double rate)
        : paths_(std::move(paths)), shown_(std::move(first)), framesPerStill_(framesPerStill), rate_(rate) {}

    cv::Mat next() override {
        const std::size_t picture = handed_ / static_cast<std::size_t>(framesPerStill_);
        if (picture != shownIndex_) show(picture);
        if (shown_.empty()) return {};
        ++handed_;
        return shown_;
    }
    double frameRate() const override { return rate_; }
    bool isPaced() const override { return true; }

private:
    void show(std::size_t picture) {
        shown_.release();
        shownIndex_ = picture;
        // Each was decoded once when the source was opened: one that no longer decodes (changed
        // on disk since) ends the input.
        if (picture < paths_.size()) shown_ = readPictureFile(paths_[picture]).pixels;
    }

    std::vector<std::string> paths_;
    cv::Mat shown_;
    std::size_t shownIndex_ = 0;
    int framesPerStill_;
    double rate_;
    std::size_t handed_ = 0;
};

std::string fileProblem(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return "cannot read '" + path + "': no such file";
    if (std::filesystem::is_directory(status)) return "cannot read '" + path + "': it is a folder";
    if (!std::filesystem::is_regular_file(status)) return "cannot read '" + path + "': not a file";
    return {};
}

std::string joined(const std::vector<std::string>& paths) {
    std::string text;
    for (const auto& path : paths) text += (text.empty() ? "" : ", ") + path;
    return text;
}

std::unique_ptr<FrameSource> openFiles(const CaptureSource& source, CaptureSetup& setup) {
    if (source.framesPerStill < 1 || !(source.stillRate > 0) || !std::isfinite(source.stillRate)) {
        setup.error = "still pictures need at least one frame each and a frame rate above 0";
        return nullptr;
    }
    // Every picture is decoded here, one at a time, so that one that cannot be read is told before
    // the first frame; only the first is kept.
    cv::Mat first;
    for (const std::string& path : source.files) {
        if (std::string problem = fileProblem(path); !problem.empty()) {
            setup.error = problem;
            return nullptr;
        }
        // A picture as a camera would show it: EXIF orientation applied, at most the working size.
        DecodedPicture picture = readPictureFile(path);
        if (picture.pixels.empty() && picture.isPicture) {
            setup.error = "cannot read '" + path + "' as a picture: " + picture.problem;
            return nullptr;
        }
        if (picture.pixels.empty()) {
            if (source.files.size() == 1) return VideoFileSource::open(path, setup);
            setup.error = "cannot read '" + path + "' as a picture (several files must all be pictures)";
            return nullptr;
        }
        if (first.empty()) first = std::move(picture.pixels);
    }
    setup.input = joined(source.files);
    setup.frameSize = sizeOf(first);
    setup.frameRate = source.stillRate;
    return std::make_unique<StillsSource>(source.files, std::move(first), source.framesPerStill,
                                          source.stillRate);
}

}  // namespace

std::unique_ptr<FrameSource> FrameSource::open(const CaptureSource& source, CapturePreset preset,
                                               CaptureSetup& setup) {
    setup = CaptureSetup{};
    if (!(source.speed >= 0) || !std::isfinite(source.speed)) {
        setup.error = "the delivery speed must be 0 (as fast as taken) or more";
        return nullptr;
    }
    if (source.isCamera()) return CameraSource::open(source, preset, setup);
    return openFiles(source, setup);
}

}  // namespace orvid
