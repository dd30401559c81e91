#pragma once
#include <optional>
#include <vector>

#include "platform/image/Rect.h"

namespace orvid {

// Where a selfie stream's next frame is searched for faces. A lone face is followed: the next
// frame is searched only around where it was, on a copy scaled to the face's own size, which
// costs a fraction of a whole-frame search. That copy is one of the whole search's own scales,
// its cells laid on the whole search's grid, so that the face's box, on which its landmarks
// depend, comes out where a whole search would put it and does not jitter from one kind of
// search to the other. Every few frames the whole frame is searched again,
// so that a second face coming into the picture is found within a few frames; several faces,
// none, or a frame of another size are never followed. The search near the face is itself the
// detector's confirmation: a face that left is not found there, and the caller then searches
// the whole frame.
class FaceTracker {
public:
    struct NearSearch {
        Rect area;      // of the picture, in its pixels
        double scale;   // of the area's search copy
        Rect followed;  // the followed face's box
    };

    // A face found overlapping the followed box by this much (intersection over union) is the
    // followed face keeping still, and keeps its box: the search grid moves a still face's box by
    // a few pixels from one frame to the next, and its landmarks with it.
    static constexpr double stillOverlap = 0.85;
    static double overlap(const Rect& a, const Rect& b);

    // Frames between two whole-frame searches while a face is followed: the longest a second
    // face coming in goes unseen (a fifth of a second at 25-30 frames a second).
    static constexpr int wholeSearchEvery = 6;

    // Where to search the next width x height picture, whose whole search runs at `wholeScale`:
    // around the followed face, or nothing when the whole picture is to be searched.
    std::optional<NearSearch> nextSearch(int width, int height, double wholeScale) const;

    // What the frame's search found (the faces' boxes), and whether it covered the whole picture.
    void searched(const std::vector<Rect>& faceBoxes, bool wholePicture, int width, int height);

    // Nothing is followed any more: the next frame is searched whole.
    void forget();

private:
    std::optional<Rect> followed_;
    int width_ = 0;
    int height_ = 0;
    int framesSinceWholeSearch_ = 0;
};

}  // namespace orvid
