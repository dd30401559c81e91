// The subsystems' libraries link one way only: a file of src/ includes headers of its own
// subsystem and of those below it, never of one beside or above it (which would bring back a loop
// between the static libraries and the link errors a host meets).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each subsystem's level, as its library's DEPS have it: a subsystem may include only those with a
// lower level. Same-level subsystems know nothing of each other. platform/face is the face
// detector's own library, orvid_face.
const std::map<std::string, int> kLevels = {
    {"platform", 0}, {"platform/face", 1}, {"core", 1},    {"recognition", 2}, {"ui", 2},
    {"mrz", 3},      {"readers", 3},       {"catalog", 4}, {"docscreen", 5},   {"selfie", 6},
};

const fs::path kSourceRoot = fs::path(ORVID_SOURCE_DIR) / "src";

// The subsystem of a path relative to src/ (a file or an include), if it is one.
std::optional<std::string> subsystemOf(const std::string& relative) {
    if (relative.rfind("platform/face/", 0) == 0) return "platform/face";
    const auto slash = relative.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string top = relative.substr(0, slash);
    if (!kLevels.contains(top)) return std::nullopt;
    return top;
}

std::vector<std::string> quotedIncludes(const fs::path& file) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::smatch match;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, match, include)) found.push_back(match[1]);
    return found;
}

// "file includes header" for every include that goes to a subsystem not below the file's own.
std::vector<std::string> upwardIncludes() {
    std::vector<std::string> faults;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        const std::string relative = fs::relative(entry.path(), kSourceRoot).generic_string();
        const auto own = subsystemOf(relative);
        if (!own) continue;
        for (const std::string& header : quotedIncludes(entry.path())) {
            const auto target = subsystemOf(header);
            if (target && *target != *own && kLevels.at(*target) >= kLevels.at(*own))
                faults.push_back(relative + " includes " + header);
        }
    }
    return faults;
}

TEST(IncludeLayers, EveryFolderOfSrcHasALevel) {
    for (const auto& entry : fs::directory_iterator(kSourceRoot)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(kLevels.contains(entry.path().filename().string()))
            << entry.path().filename() << " has no level in the table";
    }
}

TEST(IncludeLayers, NoSubsystemIncludesOneBesideOrAboveIt) {
    const auto faults = upwardIncludes();
    std::string listed;
    for (const auto& fault : faults) listed += "\n  " + fault;
    EXPECT_TRUE(faults.empty()) << "includes against the layer order:" << listed;
}

TEST(IncludeLayers, TheCheckSeesAnUpwardInclude) {
    // The table read the way the scan reads it: recognition must not see the readers.
    EXPECT_EQ(subsystemOf("readers/civ/SOrvCIIdCardFrontOcrizer.h"), "readers");
    EXPECT_EQ(subsystemOf("platform/face/FaceFeature.h"), "platform/face");
    EXPECT_EQ(subsystemOf("platform/Image.h"), "platform");
    EXPECT_EQ(subsystemOf("Command.h"), std::nullopt);
    EXPECT_GE(kLevels.at("readers"), kLevels.at("recognition"));
}

}  // namespace
