#pragma once
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "orvid/FieldsInformation.h"
#include "orvid/orvIdFacePhoto.h"
#include "platform/image/Image.h"

namespace orvid {

// The outcome of one document scan, handed to the host: the document type code, the settled
// field values, the cropped images of each side and the face photos cut from the document.
// The screen fills it from more than one queue, so every access takes the object's lock;
// readers get copies.
class OrvIdDocAnalysisResult {
public:
    using SideImages = std::map<std::string, std::vector<Image>>;

    // What the pushes keep, so that a scan that reads many frames holds no more than one that
    // reads a few: the first side images of each side (the upload sends the first) and the face
    // photos of the highest rates (the selfie is matched against the best).
    static constexpr std::size_t kMostSideImages = 5;
    static constexpr std::size_t kMostFacePhotos = 5;

    OrvIdDocAnalysisResult() = default;
    virtual ~OrvIdDocAnalysisResult() = default;
    OrvIdDocAnalysisResult(const OrvIdDocAnalysisResult&) = delete;
    OrvIdDocAnalysisResult& operator=(const OrvIdDocAnalysisResult&) = delete;

    std::string documentType() const;
    // Field key to settled value, over all sides.
    std::map<std::string, std::string> documentFields() const;
    void setDocumentFields(std::map<std::string, std::string> fields);
    // Side code to the cropped images of that side, in the order they were pushed (the first
    // kMostSideImages pushed).
    SideImages documentImages() const;
    void setDocumentImages(SideImages images);
    // Face photos cut from the document, in the order they were pushed (the kMostFacePhotos
    // best).
    std::vector<orvIdFacePhoto> documentPhoto() const;
    void setDocumentPhoto(std::vector<orvIdFacePhoto> photos);

    // Keeps the type code and opens an empty image list for each of its sides: the first and
    // the last pair of its ASCII digits (all of them when there are two or fewer).
    virtual void setDocumentType(const std::string& TypeID);
    // Copies every field of the map, replacing values of keys already present.
    virtual void pushDocumentFields(const FieldsInformation& data);
    // Appends the image to the side's list while it holds fewer than kMostSideImages; an image of
    // a side the type has not opened, or past that number, is dropped.
    virtual void pushDocumentImages(const std::string& docId, const Image& image);
    // Appends the photo; past kMostFacePhotos the photo of the lowest rate is dropped (the latest
    // of equal rates, so a photo no better than every kept one is not taken).
    virtual void pushDocumentPhoto(const orvIdFacePhoto& image);

private:
    mutable std::mutex mutex_;
    std::string documentType_;
    std::map<std::string, std::string> documentFields_;
    SideImages documentImages_;
    std::vector<orvIdFacePhoto> documentPhoto_;
};

}  // namespace orvid
