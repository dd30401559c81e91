/*
 * Loads a black-box set: first the clip recipes from the clips file, then one expectation per page
 * folder. Each page yields one clean item and one filmed item per recipe. A recipe later turns
 * into orvid-docgen arguments whose seed is shifted by a hash of the page id. Any problem stops
 * loading at once and returns an empty list, with the reason written into `error`.
 */
#include "BlackboxSet.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace orvid::mrzbb {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A missing file gives a null value and an unparsable one a discarded value, since parsing is told
// not to throw; callers then fail their is_object() checks.
json readJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return json();
    return json::parse(in, nullptr, false);
}

// FNV-1a: a stable number per page, so a page keeps its camera motion when pages are added.
unsigned stableHash(const std::string& text) {
    unsigned hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

// "name" and "size" must be present; frames default to 24 and seed to 1. Each option becomes a
// "--key value" pair, with non-string values dumped as JSON, so {"blur": 1.5} gives "--blur",
// "1.5".
std::optional<ClipRecipe> recipeFrom(const json& value) {
    if (!value.is_object() || !value.contains("name") || !value.contains("size")) return std::nullopt;
    ClipRecipe recipe;
    recipe.name = value.value("name", "");
    recipe.size = value.value("size", "");
    recipe.frames = value.value("frames", 24);
    recipe.seed = value.value("seed", 1u);
    if (value.contains("options") && value["options"].is_object())
        for (const auto& [key, option] : value["options"].items()) {
            recipe.options.push_back("--" + key);
            recipe.options.push_back(option.is_string() ? option.get<std::string>() : option.dump());
        }
    // A recipe with an empty name or fewer than one frame is refused, since it could not be
    // filmed.
    if (recipe.name.empty() || recipe.frames < 1) return std::nullopt;
    return recipe;
}

}  // namespace

// The unsigned sum may wrap before the modulo, so the seed always stays between 0 and 999999.
// Options come last, after the fixed size, frames and seed pairs.
std::vector<std::string> ClipRecipe::arguments(const std::string& pageId) const {
    std::vector<std::string> args{"--size",   size,
                                  "--frames", std::to_string(frames),
                                  "--seed",   std::to_string((seed + stableHash(pageId)) % 1000000u)};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

// `error` is written only when nothing is returned. Field values that are not strings are skipped,
// and "accepted" is true unless it is given.
std::optional<Expectation> loadExpectation(const fs::path& file, std::string& error) {
    const json value = readJson(file);
    if (!value.is_object() || !value.contains("fields") || !value["fields"].is_object()) {
        error = file.string() + ": no \"fields\" object";
        return std::nullopt;
    }
    Expectation expected;
    expected.documentType = value.value("document_type", "");
    expected.accepted = value.value("accepted", true);
    expected.kind = value.value("kind", "");
    expected.note = value.value("note", "");
    if (expected.documentType.empty()) {
        error = file.string() + ": no \"document_type\"";
        return std::nullopt;
    }
    for (const auto& [key, field] : value["fields"].items())
        if (field.is_string()) expected.fields[key] = field.get<std::string>();
    if (value.contains("mrz") && value["mrz"].is_array())
        for (const auto& line : value["mrz"])
            if (line.is_string()) expected.zoneLines.push_back(line.get<std::string>());
    return expected;
}

// One bad recipe fails the whole load, before any page is looked at.
std::vector<Item> loadSet(const fs::path& setDirectory, const fs::path& clipsFile, std::string& error) {
    std::vector<ClipRecipe> recipes;
    const json clips = readJson(clipsFile);
    if (!clips.is_object() || !clips.contains("clips") || !clips["clips"].is_array()) {
        error = clipsFile.string() + ": no \"clips\" list";
        return {};
    }
    for (const auto& entry : clips["clips"]) {
        auto recipe = recipeFrom(entry);
        if (!recipe) {
            error = clipsFile.string() + ": a clip needs a name, a size and at least one frame";
            return {};
        }
        recipes.push_back(*recipe);
    }

    std::vector<fs::path> folders;
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator(setDirectory, failure))
        if (entry.is_directory() && fs::exists(entry.path() / "clean.json")) folders.push_back(entry.path());
    if (failure) {
        error = "cannot list " + setDirectory.string() + ": " + failure.message();
        return {};
    }
    // Name order keeps items in the same order every run, for example td1-a before td3-b.
    std::sort(folders.begin(), folders.end());

    std::vector<Item> items;
    for (const auto& folder : folders) {
        // loadExpectation has already written the reason into `error`.
        auto expected = loadExpectation(folder / "clean.json", error);
        if (!expected) return {};
        const fs::path page = folder / "clean.jpg";
        if (!fs::exists(page)) {
            error = page.string() + " is missing";
            return {};
        }
        const std::string id = folder.filename().string();
        // The clean item has no clip, so it is not degraded; the recipe items follow it in the
        // clips file's order.
        items.push_back({id, "clean", page, *expected, std::nullopt});
        for (const auto& recipe : recipes) items.push_back({id, recipe.name, page, *expected, recipe});
    }
    // The list is empty both on error and when there are no pages, so callers tell a failure by
    // emptiness.
    if (items.empty()) error = "no pages in " + setDirectory.string();
    return items;
}

}  // namespace orvid::mrzbb
