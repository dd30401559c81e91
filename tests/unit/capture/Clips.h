#pragma once
// Small clips and pictures written by the tests: every frame carries its number in eight
// black-or-white blocks along its top edge, big enough to survive video compression.
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>

#include "platform/image/Image.h"

namespace capture_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline const cv::Size kClipSize(128, 96);

// Frame `number` of a coded clip, upright.
cv::Mat codedFrame(int number, cv::Size size = kClipSize);
// The number a coded frame carries (BGRA or BGR image), -1 when it carries none.
int frameNumber(const orvid::Image& frame);

// An MJPG AVI of `frames` coded frames at `fps`; its path, or empty when OpenCV cannot write one.
std::string writeCodedClip(const TempDir& dir, const std::string& name, int frames, double fps);

// An MP4 (MPEG-4 part 2) whose stored frames are the coded frames turned so that a clockwise
// turn of `clockwise` degrees shows them upright, with that turn in its track header, as a phone
// stores a clip filmed sideways. Empty when OpenCV cannot write MP4.
std::string writeTurnedMp4(const TempDir& dir, const std::string& name, int frames, int clockwise);

// A picture of one colour (BGR), written as PNG.
std::string writeSolidPicture(const TempDir& dir, const std::string& name, cv::Scalar colour,
                              cv::Size size = kClipSize);

// Mean BGR colour of a BGRA or BGR image's pixels inside the rectangle.
cv::Scalar meanColour(const orvid::Image& image, cv::Rect area);

}  // namespace capture_test
