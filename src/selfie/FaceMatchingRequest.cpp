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
        ++list;
    }
    return files;
}

void FaceMatchingRequest::send(orvMultipartRequest& client, const std::string& url,
                               const Image& croppedSelfie, const FacePhotoMap& documentPhotos) {
    client.sendMultipartRequest(url, files(croppedSelfie, documentPhotos),
                                SdkSetting::shared().getAccessData());
}

}  // namespace orvid
