#pragma once
#include <string>

#include "platform/image/Image.h"

namespace orvid {

// Image::fromFile for a program that loads Leptonica with the text recognizer and must start
// without OpenCV's image codecs (their libraries, GDAL's among them, took longer to load than one
// picture takes to read). The same formats, checks before decoding, problems in the same words,
// EXIF turn of a JPEG and 8-bit BGR pixels as Image::fromFile; a JPEG with damaged data still
// decodes, as it does there. Leptonica's own complaints are silenced.
Image imageFromFileByLeptonica(const std::string& path, std::string* problem = nullptr);

}  // namespace orvid
