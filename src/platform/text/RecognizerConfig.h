#pragma once
#include <string>
#include <vector>

namespace orvid {

// The process-wide set-up of the text recognizer. The configuration file "orvid-recognizer.conf"
// is looked up first in the host's resource directory, then in the library's installed data
// directory, then in the source tree's data directory (build trees). Only the first call of
// setupRecognizer configures; later calls complete normally and change nothing.
class RecognizerConfig {
public:
    static constexpr const char* fileName = "orvid-recognizer.conf";

    struct Settings {
        std::string dataPath;  // folder of the general .traineddata files ("" = Tesseract's own)
        std::vector<std::string> languages;  // general models, for example {"eng", "fra"}
        int pageSegmentation = 3;            // Tesseract page segmentation mode for whole frames
        std::string mrzModel;                // name of the machine-readable zone model ("" = none)
        std::string mrzDataPath;             // folder holding that model
        bool sparseText = true;              // look again for short texts the page layout missed
        double wideGap = 2.0;                // a gap wider than this many line heights parts a line
        bool parallel = false;               // let Tesseract spread one recognition over threads
        int threads = 0;                     // recognizer instances reading a frame together
                                             // (0 = the cores available, at most 4; the
                                             // environment's ORVID_RECOGNIZER_THREADS overrides)
        bool flattenLighting = true;         // even out shadows and gradients before reading
        double minConfidence = 30;           // words read with less (0..100) are dropped
        double timeLimit = 30;               // seconds of wall time one frame's reading may take
        std::string configurationFile;       // the file the settings were read from ("" = built-in)

        std::string languageList() const;  // "eng+fra"
    };

    static RecognizerConfig& shared();

    // Configures the recognizer once per process: reads the configuration file and limits the
    // recognizer's own logging to errors.
    void setupRecognizer();
    bool isConfigured() const;
    // The settings in force (the built-in ones until setupRecognizer has run).
    Settings settings() const;

    // Where the host keeps its resources; looked up before the library's data directory.
    static void setHostResourceDirectory(std::string directory);

    // The model names of a list ("eng+fra"; '+', ',' and blanks part them).
    static std::vector<std::string> splitLanguages(const std::string& list);
    // The built-in settings, used when no configuration file is found.
    static Settings defaults();
    // The configuration file the next set-up would read; "" when none exists.
    static std::string findConfigurationFile();
    // Reads "key = value" lines ('#' starts a comment). Relative paths are taken from
    // baseDirectory. Entries that cannot be used are described in problems and leave the
    // built-in value in place.
    static Settings parse(const std::string& text, const std::string& baseDirectory,
                          std::vector<std::string>* problems = nullptr);

private:
    RecognizerConfig() = default;
};

}  // namespace orvid
