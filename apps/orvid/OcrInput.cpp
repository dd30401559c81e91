// orvid-commands' way to the picture `orvid ocr` reads (OcrInput.h): pictures and videos alike.
#include "OcrInput.h"

#include "DisplayName.h"
#include "InputFile.h"
#include "platform/capture/VideoInput.h"
#include "platform/image/ImageCv.h"

namespace orvid::cli {

namespace {

// Opens the file as a video and decodes only its first frame; a failed open gives no video and so
// an empty frame. When the opener left no reason but no frame came, as with a video that opens but
// holds no readable frame, a fixed phrase gives the reason in the same "as an image or a video"
// wording ocrPicture uses.
Image firstVideoFrame(const std::string& path, std::string& problem) {
    std::string why;
    const auto video = VideoInput::open(path, why);
    const cv::Mat frame = video ? video->read() : cv::Mat();
    if (frame.empty())
        problem = "cannot read " + displayName(path) + " as an image or a video: " +
                  (why.empty() ? "the video holds no frame that can be read" : why);
    return frame.empty() ? Image() : fromMat(frame);
}

}  // namespace

// `args` goes unnamed: this definition decodes videos itself and has nothing to hand them to.
// inputFileProblem refuses the file first; then the file's leading bytes, not its name, choose the
// decoder.
Image ocrInputImage(const std::string& path, const std::vector<std::string>&, std::string& problem) {
    if (const auto refused = inputFileProblem(path)) {
        problem = *refused;
        return {};
    }
    return startsAsPicture(path) ? ocrPicture(path, problem) : firstVideoFrame(path, problem);
}

}  // namespace orvid::cli
