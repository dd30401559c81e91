#pragma once
#include <QFont>
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "LayoutNode.h"

namespace orvid::docgen {

// A rendered document page and what a reader is expected to find on it.
struct RenderedDocument {
    QImage image;
    // {"size": [w, h], "seed": n, "fields": {...}, "mrz": [...], "texts": [...], "photos": [...]}
    nlohmann::json expected;
};

// Draws a layout (see README.md) with real fonts. Needs a QGuiApplication (any platform,
// "offscreen" included). Relative file names are looked up beside the layout, then in the
// project's source tree.
class Renderer {
public:
    explicit Renderer(std::filesystem::path layoutDirectory);

    // Throws LayoutError naming the offending place of the layout.
    RenderedDocument render(const nlohmann::json& layout, std::optional<std::uint32_t> seed = std::nullopt);

    // The fonts every layout may name without declaring them.
    static const std::map<std::string, std::string>& builtInFonts();

private:
    std::filesystem::path resolve(const std::string& file, const LayoutNode& where,
                                  const std::string& key) const;
    // A font of the file's family, weight and style, at the given pixel size.
    QFont font(const std::string& nameOrFile, double pixelSize, const LayoutNode& where,
               const std::string& key);

    std::filesystem::path layoutDirectory_;
    std::map<std::string, std::string> fonts_;  // name -> file, for the layout being rendered
    struct LoadedFont {
        QString family;
        int weight;
        QFont::Style style;
    };
    std::map<std::string, LoadedFont> loaded_;  // file -> what it holds
};

}  // namespace orvid::docgen
