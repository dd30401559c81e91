#pragma once
#include <opencv2/core.hpp>

namespace orvid {

// The grey picture a recognizer reads from a colour one (BGR or BGRA; one channel is returned as
// it is). Plain luminance turns red print (a card number beside the photo) into a middle grey
// close to its pastel background; where a pixel is strongly coloured, its darkest channel is
// taken instead, so coloured ink stays dark. Greys and pale tints keep their luminance.
cv::Mat greyKeepingColouredInk(const cv::Mat& colour);

}  // namespace orvid
