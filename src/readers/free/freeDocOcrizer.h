#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "recognition/IdentityOcrizer.h"

namespace orvid {

// The front of an identity or residence card of a country whose fields are not read: the frame
// shows the document when one recognised line holds one of the country's keywords. It reads no
// field; the side image is the frame less a 5-pixel margin at the top and left.
class freeDocOcrizer : public IdentityOcrizer {
public:
    // A reader without keywords: it never recognises a frame.
    freeDocOcrizer();
    // countryDoc: "id_" (identity card) or "rid_" (residence card) followed by the country code.
    explicit freeDocOcrizer(const std::string& countryDoc);
    ~freeDocOcrizer() override;

    // List key to the words printed on that document, matched in lower case.
    const std::map<std::string, std::vector<std::string>> countryListKeys;
    // The keywords in use; empty when the list key has none.
    std::vector<std::string> countryKeys;

    void recognizeImage(const Image& inputImage, std::function<void(int)> completion) override;
    int inferfieldsInfo() override;

    // The recognition step on lines already recognised (the completion of recognizeImage).
    int findKeywords(const OrvTextLines& lines, double imageWidth, double imageHeight);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvid
