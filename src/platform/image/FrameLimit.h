#pragma once
#include <cstdint>
#include <string>

namespace orvid {

// The largest frame the library takes from a picture or a video: at most 16384 pixels a side and
// 50 megapixels in all. A document or a face needs far less; the limit keeps a small crafted file
// (a header claiming 100000 x 100000 pixels, or a one-colour picture that compresses to nothing)
// from taking gigabytes and minutes. Frames are measured from their header, before decoding.
inline constexpr int kMaxFrameSide = 16384;
inline constexpr std::int64_t kMaxFramePixels = 50'000'000;

// A video's frames are held by the decoder several at a time, besides their converted copies: some
// 9 bytes a pixel, so that 50-megapixel frames would take 800 MB. A video's frame is taken up to
// the pixels of 4096 x 4096 (a 4K camera's frames, turned either way).
inline constexpr std::int64_t kMaxVideoFrameSquare = 4096;
inline constexpr std::int64_t kMaxVideoFramePixels = kMaxVideoFrameSquare * kMaxVideoFrameSquare;

// How much of one video file is read: at most 9000 frames (five minutes at 30 frames a second) and
// 4 gigapixels decoded (a minute of 1080p at 30 frames a second). A small file can hold frames
// without end (a GIF of a hundred thousand one-pixel changes on a large screen); the rest of the
// file is left unread, as if the video ended there.
inline constexpr std::int64_t kMaxFileFrames = 9000;
inline constexpr std::int64_t kMaxFilePixels = 4'000'000'000;

// The most pixels the capture pipeline works on in one frame, those of a five-megapixel camera
// (2592 x 1944): a picture or a video frame above it is scaled down to it as it is read, before
// any copy of it is made. The pipeline keeps several copies of a frame at once (colour, grey, a
// preview), some 35 bytes a pixel in all, so that a frame of 50 megapixels would take gigabytes;
// the text recognizer reads a frame at 1080p first, and a document or a face is read as well at
// this size.
inline constexpr std::int64_t kMaxWorkingPixels = 2592 * 1944;

// Why a frame of this size is refused ("30000 x 30000 pixels is more than ..."); empty when the
// size is within the limit. A side of 0 or less is refused too: such a frame has no pixels.
std::string frameSizeProblem(std::int64_t width, std::int64_t height);
// The same for a frame of a video, which is also refused above kMaxVideoFramePixels.
std::string videoFrameSizeProblem(std::int64_t width, std::int64_t height);

}  // namespace orvid
