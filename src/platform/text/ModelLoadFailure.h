#pragma once
#include <string>
#include <vector>

#include "platform/text/RecognizerConfig.h"

namespace orvid {

// Why a recognizer's general models could not be loaded, as far as their files tell: the folder or
// a model's file missing or unreadable; when the files are all there, Tesseract refused them.
struct ModelLoadFailure {
    std::string models;  // "eng+fra"
    std::string folder;  // where they were looked for; "" for Tesseract's own data folder
    std::string reason;  // "no such folder", "it holds no fra.traineddata", ...

    // The failure of the settings' models, of which Tesseract loaded those `loaded` names.
    static ModelLoadFailure of(const RecognizerConfig::Settings& settings,
                               const std::vector<std::string>& loaded);
    // "cannot load the models "eng+fra" from FOLDER: REASON"
    std::string describe() const;
};

}  // namespace orvid
