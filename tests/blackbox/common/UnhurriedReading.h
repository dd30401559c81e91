// The sample sets measure how well frames are read, not how fast. A frame's reading is bounded in
// wall time, and its larger page layouts are refused early when the layouts before them ran slow:
// on a busy machine (four tests sharing CI's two cores) a frame read in time alone then goes unread,
// and a set's count of frames read right falls. The sets give each frame the longest time the
// configuration allows; the bound itself is tested with the recognizer and the `read` command.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/text/RecognizerConfig.h"

namespace orvid::blackbox {

inline constexpr double kUnhurriedTimeLimit = 3600;  // the most a configuration may give

inline RecognizerConfig::Settings unhurried(RecognizerConfig::Settings settings) {
    settings.timeLimit = kUnhurriedTimeLimit;
    return settings;
}

// For readers that take the process-wide configuration: the project's own (in SOURCE_DIR), with the
// longest time limit, is written to FOLDER and read from there as a host's would be. Call before the
// recognizer is first set up; "" when done, else what failed.
inline std::string configureUnhurriedRecognizer(const std::filesystem::path& folder,
                                                const std::string& sourceDir) {
    const std::string source = sourceDir + "/data/" + RecognizerConfig::fileName;
    std::ifstream in(source);
    if (!in) return "cannot read " + source;
    std::ostringstream configuration;
    // Its relative paths are made absolute; the entries written last are the ones in force.
    configuration << in.rdbuf() << "\nmrz_data_path = " << sourceDir << "/data/tessdata\n"
                  << "time_limit = " << kUnhurriedTimeLimit << "\n";
    const std::filesystem::path file = folder / RecognizerConfig::fileName;
    std::ofstream out(file);
    if (!(out << configuration.str()) || !out.flush()) return "cannot write " + file.string();
    RecognizerConfig::setHostResourceDirectory(folder.string());
    return "";
}

}  // namespace orvid::blackbox
