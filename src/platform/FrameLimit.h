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

}  // namespace orvid
