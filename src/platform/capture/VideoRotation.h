#pragma once
#include <string>

namespace orvid {

// The rotation a video file stores for its display, read from the file itself.
//
// Phones film in the sensor's landscape orientation and store a display matrix saying how to turn
// the frames upright. Debian's OpenCV 4.6 reads that matrix through FFmpeg 5 with the wrong sense
// for quarter turns: CAP_PROP_ORIENTATION_META reports the counter-clockwise angle and its
// automatic orientation then turns the frames clockwise by it, so a portrait phone clip comes out
// upside down (a matrix of "turn 90 degrees clockwise" reads as 270). A half turn is unaffected.
// The capture source therefore switches OpenCV's automatic orientation off and turns the frames
// itself by the angle read here, which does not depend on the OpenCV or FFmpeg version.
class VideoRotation {
public:
    // The clockwise turn, 0, 90, 180 or 270 degrees, that shows the file's video upright: the
    // video track's header matrix combined with the movie header's, in an MP4 or QuickTime file.
    // 0 for other files, unreadable ones, and matrices that are not about a quarter-turn angle.
    static int clockwiseDegrees(const std::string& path);
};

}  // namespace orvid
