// The subsystems' libraries link one way only: a file of src/ includes headers of its own
// subsystem and of those below it, never of one beside or above it (which would bring back a loop
// between the static libraries and the link errors a host meets). The rooms of platform/ keep the
// same rule among themselves, and the public headers know no reader.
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
// lower level. Same-level subsystems know nothing of each other. The rooms of platform/ are one
// library, orvid_platform, but levelled all the same; platform/face is the face detector's own
// library, orvid_face. "platform" alone is a file left at the floor's top, outside any room.
const std::map<std::string, int> kLevels = {
    {"platform", 0},         {"platform/base", 0},    {"platform/queue", 1},   {"platform/image", 1},
    {"platform/net", 2},     {"platform/capture", 2}, {"platform/text", 2},    {"platform/face", 3},
    {"core", 3},             {"recognition", 4},      {"ui", 4},               {"mrz", 5},
    {"readers", 5},          {"catalog", 6},          {"docscreen", 7},        {"selfie", 8},
};

// The folders of the reading layer and above: the public headers and the core include none of them.
const std::vector<std::string> kReaderFolders = {"recognition/", "mrz/", "readers/", "catalog/"};

const fs::path kSourceRoot = fs::path(ORVID_SOURCE_DIR) / "src";
const fs::path kPublicRoot = fs::path(ORVID_SOURCE_DIR) / "include" / "orvid";

// The subsystem of a path relative to src/ (a file or an include), if it is one.
std::optional<std::string> subsystemOf(const std::string& relative) {
    const auto slash = relative.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string top = relative.substr(0, slash);
    if (top == "platform") {
        const auto roomEnd = relative.find('/', slash + 1);
        if (roomEnd != std::string::npos) {
            const std::string room = relative.substr(0, roomEnd);
            if (kLevels.contains(room)) return room;
        }
    }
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

bool isSourceFile(const fs::directory_entry& entry) {
    const auto extension = entry.path().extension();
    return entry.is_regular_file() && (extension == ".h" || extension == ".cpp");
}

// "file includes header" for every include that goes to a subsystem not below the file's own.
std::vector<std::string> upwardIncludes() {
    std::vector<std::string> faults;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot)) {
        if (!isSourceFile(entry)) continue;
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

// "file includes header" for every include of the public headers or the core that reaches a reader.
std::vector<std::string> readerIncludesBelowTheReaders() {
    std::vector<std::string> faults;
    for (const fs::path& root : {kPublicRoot, kSourceRoot / "core"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!isSourceFile(entry)) continue;
            for (const std::string& header : quotedIncludes(entry.path()))
                for (const std::string& folder : kReaderFolders)
                    if (header.rfind(folder, 0) == 0)
                        faults.push_back(entry.path().filename().string() + " includes " + header);
        }
    }
    return faults;
}

std::string listed(const std::vector<std::string>& faults) {
    std::string text;
    for (const auto& fault : faults) text += "\n  " + fault;
    return text;
}

TEST(IncludeLayers, EveryFolderOfSrcAndEveryRoomOfPlatformHasALevel) {
    for (const auto& entry : fs::directory_iterator(kSourceRoot)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(kLevels.contains(entry.path().filename().string()))
            << entry.path().filename() << " has no level in the table";
    }
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "platform")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(kLevels.contains("platform/" + entry.path().filename().string()))
            << "platform/" << entry.path().filename().string() << " has no level in the table";
    }
}

TEST(IncludeLayers, NoSubsystemIncludesOneBesideOrAboveIt) {
    const auto faults = upwardIncludes();
    EXPECT_TRUE(faults.empty()) << "includes against the layer order:" << listed(faults);
}

TEST(IncludeLayers, ThePublicHeadersAndTheCoreIncludeNoReader) {
    const auto faults = readerIncludesBelowTheReaders();
    EXPECT_TRUE(faults.empty()) << "includes of the reading layer:" << listed(faults);
}

TEST(IncludeLayers, TheCheckSeesAnUpwardInclude) {
    // The table read the way the scan reads it: recognition must not see the readers.
    EXPECT_EQ(subsystemOf("readers/civ/SOrvCIIdCardFrontOcrizer.h"), "readers");
    EXPECT_EQ(subsystemOf("platform/face/FaceFeature.h"), "platform/face");
    EXPECT_EQ(subsystemOf("platform/image/Image.h"), "platform/image");
    EXPECT_EQ(subsystemOf("platform/Image.h"), "platform");
    EXPECT_EQ(subsystemOf("Command.h"), std::nullopt);
    EXPECT_GE(kLevels.at("readers"), kLevels.at("recognition"));
    EXPECT_GE(kLevels.at("platform/text"), kLevels.at("platform/image"));
}

}  // namespace
