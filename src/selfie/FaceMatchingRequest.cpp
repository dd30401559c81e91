/*
 * Builds the multipart file map of the face-matching request and posts it through the client, with
 * the shared access fields and the token.
 */
#include "selfie/FaceMatchingRequest.h"

#include "core/SdkSetting.h"

namespace orvid {

std::map<std::string, Image> FaceMatchingRequest::files(const Image& croppedSelfie,
                                                        const FacePhotoMap& documentPhotos) {
    std::map<std::string, Image> files{{"slf", croppedSelfie}};
    int list = 1;
    for (const auto& [name, photos] : documentPhotos) {
        int number = 1;
        for (const orvIdFacePhoto& photo : photos)
            files["doc_" + std::to_string(list) + "_" + std::to_string(number++)] = photo.img;
        // The list number advances even for an empty list: with list A empty and list B holding
        // one photo, the only document key is doc_2_1.
        ++list;
    }
    return files;
}

void FaceMatchingRequest::send(orvMultipartRequest& client, const std::string& url, const std::string& token,
                               const Image& croppedSelfie, const FacePhotoMap& documentPhotos) {
    auto fields = SdkSetting::shared().getAccessData();
    // The token is written after the access data is copied, so it replaces any token field the
    // shared settings held.
    fields["token"] = token;
    client.sendMultipartRequest(url, files(croppedSelfie, documentPhotos), fields);
}

}  // namespace orvid
