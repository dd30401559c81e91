#pragma once
#include <opencv2/core.hpp>

namespace tesseract {
class TessBaseAPI;
}

namespace orvid {

// Sets up the zone model to read a zone line's crop (already set as the picture) as a raw line:
// the model learnt whole line images, margins included, and the crop leaves the margins it reads
// best with. Read as a single line, Tesseract looks for the line first and hands the model the
// line's box with a few pixels of paper, on which it misreads even sharp characters (G as O).
// The layout is still asked where the line's print begins and ends: the crop may reach past a
// card's edge, which a raw line reads as characters ("1", "L"). The layout finds such an edge as
// a narrow word of its own at an end of the line, reaching from the crop's top to its bottom
// (print stays in the middle of the crop, about two lines tall), and it is left out. When the
// layout finds no line the whole crop is read.
void readZoneLineRaw(tesseract::TessBaseAPI& api, const cv::Mat& crop);

}  // namespace orvid
