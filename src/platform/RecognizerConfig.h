#pragma once
#include <optional>
#include <string>
#include <vector>

namespace orvid {

// The process-wide set-up of the text recognizer. The configuration file "orvid-recognizer.conf"
// is looked up first in the host's resource directory, then in the library's data directory.
// Only the first call configures; later calls complete normally and change nothing.
class RecognizerConfig {
public:
    struct Settings {
        std::string dataPath;                 // folder of the .traineddata files
        std::vector<std::string> languages;   // general models, for example {"eng", "fra"}
        int pageSegmentation = 3;             // Tesseract page segmentation mode for whole frames
        std::string mrzModel;                 // name of the zone model in dataPath ("" when none)
    };

    static RecognizerConfig& shared();

    void setupRecognizer();
    bool isConfigured() const;
    // The settings in force (the defaults until setupRecognizer has run).
    Settings settings() const;

    // Where the host keeps its resources; looked up before the library's data directory.
    static void setHostResourceDirectory(std::string directory);

private:
    RecognizerConfig() = default;
};

}  // namespace orvid
