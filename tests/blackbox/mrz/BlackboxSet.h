#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvid::mrzbb {

// What reading a page must give.
struct Expectation {
    std::string documentType;  // the type code the side is read with, e.g. "03deu"
    bool accepted = true;      // false: the zone is read but no document side may take it
    std::string kind;          // "TD3", "TD2", "TD1" or "FRA"
    std::map<std::string, std::string> fields;
    std::vector<std::string> zoneLines;
    std::string note;  // why the page cannot pass, when the zone reader cannot read it by design
};

// How a degraded clip is made from a clean page with orvid-docgen's `clip` command.
struct ClipRecipe {
    std::string name;  // "720p", "1080p"
    std::string size;  // "1280x720"
    int frames = 24;
    unsigned seed = 1;
    std::vector<std::string> options;  // further docgen options, e.g. {"--blur", "1.2"}

    // The docgen arguments after `clip --image PAGE -o DIR/`; the seed is varied by page so that
    // no two pages are filmed with the same hand.
    std::vector<std::string> arguments(const std::string& pageId) const;
};

struct Item {
    std::string pageId;   // the folder of the page, e.g. "td3-deu"
    std::string variant;  // "clean" or the clip recipe's name
    std::filesystem::path page;
    Expectation expected;
    std::optional<ClipRecipe> clip;

    std::string name() const { return pageId + "/" + variant; }
    bool degraded() const { return clip.has_value(); }
};

// Reads the expected fields and the reading instructions written beside a page.
std::optional<Expectation> loadExpectation(const std::filesystem::path& file, std::string& error);

// Every page of the set folder (one folder per page holding clean.jpg and clean.json), clean and
// filmed by each recipe of the clips file, in name order. Problems are described in `error`.
std::vector<Item> loadSet(const std::filesystem::path& setDirectory, const std::filesystem::path& clipsFile,
                          std::string& error);

}  // namespace orvid::mrzbb
