/*
 * Writes test clips and pictures whose frames carry their number, and reads that number back.
 * codedFrame paints the number as eight black or white 16-pixel blocks on a grey frame, and
 * frameNumber recovers it from the green mean at each block's centre. writeCodedClip and
 * writeTurnedMp4 write such frames through OpenCV; the latter then patches the MP4's display
 * matrix with setTrackTurn. TempDir gives each instance a fresh directory and removes it with its
 * contents on destruction.
 */
#include "Clips.h"

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "platform/image/ImageCv.h"

namespace capture_test {

namespace {

constexpr int kBits = 8;
// 8 blocks of 16 pixels span 128 pixels, the full width of kClipSize.
constexpr int kBlock = 16;

// Writes the display matrix of a clockwise turn into the (only) track header of an MP4 file.
bool setTrackTurn(const std::string& path, int clockwise) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string data(bytes.begin(), bytes.end());
    // Takes the first "tkhd" anywhere in the file, so a file with more than one track gets only
    // its first changed.
    const auto at = data.find("tkhd");
    if (at == std::string::npos) return false;
    const std::size_t payload = at + 4;
    // Version 1 headers hold 64-bit times and duration, which puts the matrix at 52 bytes past the
    // version byte instead of 40.
    const std::size_t matrix = payload + (bytes[payload] == 1 ? 52 : 40);
    const int c = clockwise == 0 ? 1 : clockwise == 180 ? -1 : 0;
    // Only 0, 90, 180 and 270 give a rotation; for 90, c=0 and s=1, giving {0, 65536, 0, -65536,
    // 0, 0, 0, 0, 1<<30}, with the first four entries in 16.16 fixed point and the last in 2.30.
    const int s = clockwise == 90 ? 1 : clockwise == 270 ? -1 : 0;
    // Row-vector convention: x' = a x + c' y, y' = b x + d y with a = cos, b = sin, c' = -sin, d = cos.
    const std::int32_t values[9] = {c * 65536, s * 65536, 0, -s * 65536, c * 65536, 0, 0, 0, 1 << 30};
    for (int i = 0; i < 9; ++i) {
        const auto v = static_cast<std::uint32_t>(values[i]);
        // MP4 stores each value big-endian, most significant byte first.
        for (int b = 0; b < 4; ++b) bytes[matrix + 4 * i + b] = static_cast<char>((v >> (24 - 8 * b)) & 0xff);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

TempDir::TempDir() {
    // The process id and the shared counter keep paths distinct across instances and across test
    // processes.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("orvid-capture-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

cv::Mat codedFrame(int number, cv::Size size) {
    cv::Mat frame(size, CV_8UC3, cv::Scalar(128, 128, 128));
    for (int bit = 0; bit < kBits; ++bit) {
        const bool set = (number >> bit) & 1;
        cv::rectangle(frame, cv::Rect(bit * kBlock, 0, kBlock, kBlock),
                      set ? cv::Scalar(255, 255, 255) : cv::Scalar(0, 0, 0), cv::FILLED);
    }
    return frame;
}

int frameNumber(const orvid::Image& frame) {
    if (frame.width() < kBits * kBlock || frame.height() < kBlock) return -1;
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        // Reads an 8×8 square inset 4 pixels on each side, away from the block edges that
        // compression blurs.
        const double level = meanColour(frame, cv::Rect(bit * kBlock + 4, 4, kBlock - 8, kBlock - 8))[1];
        // Grey, such as the 128 background, means the frame is not coded; for number 5, only
        // blocks 0 and 2 read white.
        if (level > 80 && level < 176) return -1;  // neither black nor white: not a coded block
        if (level >= 176) number |= 1 << bit;
    }
    return number;
}

std::string writeCodedClip(const TempDir& dir, const std::string& name, int frames, double fps) {
    const std::string path = dir.file(name);
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, kClipSize);
    if (!writer.isOpened()) return {};
    for (int i = 0; i < frames; ++i) writer.write(codedFrame(i));
    return path;
}

std::string writeTurnedMp4(const TempDir& dir, const std::string& name, int frames, int clockwise) {
    const std::string path = dir.file(name);
    const bool sideways = clockwise == 90 || clockwise == 270;
    const cv::Size stored = sideways ? cv::Size(kClipSize.height, kClipSize.width) : kClipSize;
    {
        cv::VideoWriter writer(path, cv::VideoWriter::fourcc('m', 'p', '4', 'v'), 30, stored);
        if (!writer.isOpened()) return {};
        for (int i = 0; i < frames; ++i) {
            cv::Mat frame = codedFrame(i);
            // Stored turned back the other way, so the stored turn shows it upright.
            if (clockwise == 90) cv::rotate(frame, frame, cv::ROTATE_90_COUNTERCLOCKWISE);
            if (clockwise == 180) cv::rotate(frame, frame, cv::ROTATE_180);
            if (clockwise == 270) cv::rotate(frame, frame, cv::ROTATE_90_CLOCKWISE);
            writer.write(frame);
        }
    }
    return setTrackTurn(path, clockwise) ? path : std::string();
}

std::string writeSolidPicture(const TempDir& dir, const std::string& name, cv::Scalar colour, cv::Size size) {
    const std::string path = dir.file(name);
    cv::imwrite(path, cv::Mat(size, CV_8UC3, colour));
    return path;
}

cv::Scalar meanColour(const orvid::Image& image, cv::Rect area) {
    const cv::Mat mat = orvid::toMat(image);
    // Clipping the rectangle to the image lets callers pass an area that runs past the edges.
    return cv::mean(mat(area & cv::Rect(0, 0, mat.cols, mat.rows)));
}

}  // namespace capture_test
