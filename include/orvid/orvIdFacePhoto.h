#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/Image.h"

namespace orvid {

// One face cut from a document, with the quality rate the document screen gave it (higher is
// better). A value: copies are independent (the pixels of an Image are never modified).
struct orvIdFacePhoto {
    Image img;
    double rate = 0;

    orvIdFacePhoto() = default;
    orvIdFacePhoto(Image image, double selRate) : img(std::move(image)), rate(selRate) {}
};

// Lists of document face photos under names of the host's choosing, as the selfie screen takes them.
using FacePhotoMap = std::map<std::string, std::vector<orvIdFacePhoto>>;

}  // namespace orvid
