/*
 * Holds one document analysis under a single mutex: the document type, the read fields, images
 * grouped by side and face photos. Every getter returns a copy taken under the lock.
 * setDocumentType decides which side keys exist, and pushDocumentImages only adds to a key already
 * in the map, so images pushed before the type is set, or under an unknown side, are dropped.
 * pushDocumentPhoto keeps at most kMostFacePhotos photos and lets a better-rated photo replace the
 * lowest-rated one.
 */
#include "orvid/OrvIdDocAnalysisResult.h"

#include <utility>

#include "platform/base/Unicode.h"

namespace orvid {

namespace {

// Only "0" to "9": other scripts' digits never name a side.
std::string asciiDigitsOf(const std::string& text) {
    // Keeps the digits in their order, so "ID-12/34" gives "1234".
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

}  // namespace

std::string OrvIdDocAnalysisResult::documentType() const {
    std::lock_guard lock(mutex_);
    return documentType_;
}

std::map<std::string, std::string> OrvIdDocAnalysisResult::documentFields() const {
    std::lock_guard lock(mutex_);
    return documentFields_;
}

void OrvIdDocAnalysisResult::setDocumentFields(std::map<std::string, std::string> fields) {
    std::lock_guard lock(mutex_);
    documentFields_ = std::move(fields);
}

OrvIdDocAnalysisResult::SideImages OrvIdDocAnalysisResult::documentImages() const {
    std::lock_guard lock(mutex_);
    return documentImages_;
}

void OrvIdDocAnalysisResult::setDocumentImages(SideImages images) {
    std::lock_guard lock(mutex_);
    documentImages_ = std::move(images);
}

std::vector<orvIdFacePhoto> OrvIdDocAnalysisResult::documentPhoto() const {
    std::lock_guard lock(mutex_);
    return documentPhoto_;
}

void OrvIdDocAnalysisResult::setDocumentPhoto(std::vector<orvIdFacePhoto> photos) {
    std::lock_guard lock(mutex_);
    documentPhoto_ = std::move(photos);
}

void OrvIdDocAnalysisResult::setDocumentType(const std::string& TypeID) {
    // Same sides as the OCR context derives: the first and the last pair of digits.
    const std::string digits = asciiDigitsOf(TypeID);
    // Counts graphemes of the whole TypeID, not its digits: "A1" has two and takes the one-side
    // branch whatever its digits.
    const bool longEnough = unicode::graphemeCount(TypeID) >= 3;
    std::lock_guard lock(mutex_);
    documentType_ = TypeID;
    // A short TypeID, or one with at most two digits such as "X12", keys one side by all its
    // digits, which is "" when it has none.
    if (!longEnough || digits.size() <= 2) {
        // Assigning {} empties any images already stored under that key; keys left from an earlier
        // type stay in the map.
        documentImages_[digits] = {};
        return;
    }
    // "1234" gives sides "12" and "34", and "121" gives "12" and "21". "1212" gives "12" twice,
    // which is one side.
    documentImages_[digits.substr(0, 2)] = {};
    documentImages_[digits.substr(digits.size() - 2)] = {};
}

void OrvIdDocAnalysisResult::pushDocumentFields(const FieldsInformation& data) {
    std::lock_guard lock(mutex_);
    for (const auto& name : data.getFieldsName())
        documentFields_[name] = data.getFieldInfoByKey(name).value_or("");
}

void OrvIdDocAnalysisResult::pushDocumentImages(const std::string& docId, const Image& image) {
    std::lock_guard lock(mutex_);
    auto side = documentImages_.find(docId);
    // Once a side holds kMostSideImages images, further ones are silently dropped.
    if (side != documentImages_.end() && side->second.size() < kMostSideImages) side->second.push_back(image);
}

void OrvIdDocAnalysisResult::pushDocumentPhoto(const orvIdFacePhoto& image) {
    std::lock_guard lock(mutex_);
    if (documentPhoto_.size() < kMostFacePhotos) {
        documentPhoto_.push_back(image);
        return;
    }
    // Because the comparison is <=, the scan ends on the last of several equally low-rated photos.
    auto worst = documentPhoto_.begin();
    for (auto kept = documentPhoto_.begin(); kept != documentPhoto_.end(); ++kept)
        if (kept->rate <= worst->rate) worst = kept;
    // A rate equal to the worst one does not replace it; only a strictly higher rate gets in.
    if (!(image.rate > worst->rate)) return;
    documentPhoto_.erase(worst);
    // The newcomer goes to the end, so the vector is in arrival order and not sorted by rate.
    documentPhoto_.push_back(image);
}

}  // namespace orvid
