#pragma once
#include <string>
#include <vector>

#include "platform/image/Image.h"

namespace orvid::cli {

// The picture `orvid ocr` reads, taken from its file as `orvid read` takes files (InputFile.h): a
// picture, with its own pixels, or the first frame of anything else, as a video. Empty when the
// file gives none, and `problem` then holds the one line that says why, as read says it.
//
// Each program holds its own definition. orvid-commands decodes both (OcrInput.cpp). orvid-ocr,
// linked without the video decoders so that it starts fast, decodes pictures and hands any other
// file to orvid-commands beside it, with the command's arguments `args` (ocr/PictureInput.cpp):
// it comes back only when that program cannot be started.
Image ocrInputImage(const std::string& path, const std::vector<std::string>& args, std::string& problem);

// What both definitions share: whether the file's first bytes are those of a picture (PNG, JPEG,
// BMP, TIFF or WebP), and the picture decoded with its own pixels, or empty with the line why.
bool startsAsPicture(const std::string& path);
Image ocrPicture(const std::string& path, std::string& problem);

}  // namespace orvid::cli
