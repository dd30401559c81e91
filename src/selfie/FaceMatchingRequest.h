#pragma once
#include <map>
#include <string>

#include "core/orvMultipartRequest.h"
#include "orvid/orvIdFacePhoto.h"
#include "platform/image/Image.h"

namespace orvid {

// The face-matching request of the selfie screen: the face crop of the selfie and every document
// face photo, posted as one multipart request with the access fields.
struct FaceMatchingRequest {
    // "slf" for the selfie crop, and "doc_I_J" for photo J of the I-th photo list (both counted
    // from 1; the lists in the map's order, by name). The lists' names and the rates are not sent.
    static std::map<std::string, Image> files(const Image& croppedSelfie, const FacePhotoMap& documentPhotos);

    // Starts the request through the client, with the access fields carrying `token`; the client
    // stores the answer: the service's JSON object or its error map ("999" when nothing came, an
    // unusable address included; "998" when the answer is not JSON).
    static void send(orvMultipartRequest& client, const std::string& url, const std::string& token,
                     const Image& croppedSelfie, const FacePhotoMap& documentPhotos);
};

}  // namespace orvid
