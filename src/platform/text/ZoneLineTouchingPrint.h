#pragma once
#include <opencv2/core.hpp>

namespace orvid {

// Paints out print standing on a zone line from above: the holder's picture printed right over a
// card zone's first line, its lower edge touching the characters or a few pixels off them. No row
// of blank paper parts the two, so the line's own rows take the picture's edge in, and the zone
// model reads it into the characters ("8" for a "6" whose top it closes).
//
// `strip` is a grey, level cut of the line with room above and below it; the line runs through
// its middle row and is about `lineHeight` tall; pixels darker than `threshold` are ink. A
// picture's edge shows as rows holding a run of ink far longer than any character (two line
// heights or more; characters blurred together stay shorter). The line's own top is measured in
// the columns no such run crosses: the first blank row above its middle. The lowest row of long
// runs not below that top (a picture's edge blurred into the characters' first rows counts) is
// where the other print ends: that row and those above it are painted with the paper's colour
// across the runs' columns. A strip with no long run above the line, or too few columns free of
// one to find the line's top, is left as it is.
void clearPrintStandingOnZoneLine(cv::Mat& strip, double threshold, double lineHeight);

}  // namespace orvid
