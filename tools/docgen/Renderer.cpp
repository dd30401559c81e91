/*
 * Paints a JSON layout into an image and records what a reader should find in it. render checks
 * the size and seed, merges the layout's fonts over the built-in ones, and fills the background
 * colour and textures. It then draws each item in order, and collects the field values, text
 * boxes, zone lines and face boxes. Field values come from text items, from composed zones and,
 * last and overriding, from the layout's "fields". Fonts are resolved to files, and each file is
 * registered once and cached in loaded_ across renders. The seeded background textures and
 * guilloche items get seeds derived from the layout seed, so one seed always yields the same
 * image.
 */
#include "Renderer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>

#include "Mrz.h"
#include "Random.h"

#ifndef ORVID_SOURCE_DIR
// An empty source directory is skipped by resolve, so relative files are then looked up only
// beside the layout.
#define ORVID_SOURCE_DIR ""
#endif

namespace orvid::docgen {

using nlohmann::json;

namespace {

constexpr int kMaxSide = 10000;

// Accepts only "#RRGGBB" or "#RRGGBBAA", checked before any hex parsing; alpha defaults to 255,
// and "#FF000080" gives red at alpha 128. With no fallback, the single-argument text lookup is
// used.
QColor colour(const LayoutNode& node, const std::string& key, const std::string& fallback = "") {
    const std::string text = fallback.empty() ? node.text(key) : node.text(key, fallback);
    auto hex = [&](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16); };
    const bool shaped = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!shaped) node.fail(key, "must be a colour #RRGGBB or #RRGGBBAA, not \"" + text + "\"");
    return QColor(hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 255);
}

json box(const QRectF& r) { return json::array({r.x(), r.y(), r.width(), r.height()}); }

double positive(const LayoutNode& node, const std::string& key, double fallback) {
    const double value = node.number(key, fallback);
    if (value <= 0) node.fail(key, "must be above 0");
    return value;
}

double fraction(const LayoutNode& node, const std::string& key, double fallback) {
    const double value = node.number(key, fallback);
    if (value < 0 || value > 1) node.fail(key, "must lie between 0 and 1");
    return value;
}

// spread = round(amount × 255), so 0.04 gives 10 and each pixel's red, green and blue move by one
// shared delta in [-10, 10], clamped to 0 to 255, with alpha kept. An amount that rounds to 0
// leaves the image untouched and draws no random numbers.
void addNoise(QImage& image, double amount, std::uint32_t seed) {
    Random random(seed);
    const int spread = static_cast<int>(std::lround(amount * 255));
    if (spread == 0) return;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int delta = static_cast<int>(random.next() % (2u * spread + 1)) - spread;
            auto clamp = [&](int v) { return std::clamp(v + delta, 0, 255); };
            row[x] = qRgba(clamp(qRed(row[x])), clamp(qGreen(row[x])), clamp(qBlue(row[x])), qAlpha(row[x]));
        }
    }
}

// Wavy lines across the area, as printed under a card's security print.
void drawGuilloche(QPainter& painter, const QRectF& area, const LayoutNode& texture, std::uint32_t seed) {
    // The two phases per line come from this seeded source, so the same seed redraws the same
    // waves.
    Random random(seed);
    const int lines = texture.integer("lines", 24);
    if (lines < 1 || lines > 1000) texture.fail("lines", "must be from 1 to 1000");
    const double amplitude = texture.number("amplitude", 30);
    const double period = positive(texture, "period", 180);
    // save and restore keep the clip, opacity and pen from leaking into the caller's painter.
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(fraction(texture, "opacity", 0.35));
    painter.setPen(QPen(colour(texture, "color", "#6A8CA8"), positive(texture, "width", 1.2)));
    for (int k = 0; k < lines; ++k) {
        // Lines are spread evenly at the middle of equal bands: 24 lines over 240 pixels put the
        // first base 5 pixels below the top.
        const double base = area.top() + area.height() * (k + 0.5) / lines;
        const double phase = random.uniform(0, 2 * M_PI), phase2 = random.uniform(0, 2 * M_PI);
        QPainterPath path;
        // Samples every 2 pixels, and each wave adds a second sine of half the amplitude at 0.37
        // times the period.
        for (double x = area.left(); x <= area.right(); x += 2) {
            const double y = base + amplitude * std::sin(2 * M_PI * x / period + phase) +
                             0.5 * amplitude * std::sin(2 * M_PI * x / (period * 0.37) + phase2);
            if (x == area.left()) path.moveTo(x, y);
            else path.lineTo(x, y);
        }
        painter.drawPath(path);
    }
    painter.restore();
}

void drawGuilloche(QImage& image, const LayoutNode& texture, std::uint32_t seed) {
    QPainter painter(&image);
    drawGuilloche(painter, QRectF(image.rect()), texture, seed);
}

void drawGradient(QImage& image, const LayoutNode& texture) {
    const double angle = texture.number("angle", 0) * M_PI / 180.0;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    // Half the diagonal makes the gradient ends lie outside the image at any angle, so every
    // corner lies between full transparency and the full colour; an angle of 0 runs left to right.
    const double reach = std::hypot(image.width(), image.height()) / 2.0;
    const QPointF direction(std::cos(angle) * reach, std::sin(angle) * reach);
    QLinearGradient gradient(centre - direction, centre + direction);
    // No fallback is given here, so a gradient texture needs its own colour.
    QColor end = colour(texture, "color");
    QColor start = end;
    start.setAlpha(0);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    QPainter painter(&image);
    painter.setOpacity(fraction(texture, "opacity", 1.0));
    painter.fillRect(image.rect(), gradient);
}

}  // namespace

Renderer::Renderer(std::filesystem::path layoutDirectory) : layoutDirectory_(std::move(layoutDirectory)) {}

const std::map<std::string, std::string>& Renderer::builtInFonts() {
    static const std::map<std::string, std::string> fonts = {
        {"ocrb", "/usr/share/fonts/opentype/ocr-b/OCRB.otf"},
        {"sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"sans-bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
        {"serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
        {"serif-bold", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"},
        {"condensed", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf"},
        {"condensed-bold", "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"},
    };
    return fonts;
}

// An absolute path is used only if it names an existing regular file. A relative one is tried
// beside the layout first and then under the source directory. Filesystem errors count as not
// found.
std::filesystem::path Renderer::resolve(const std::string& file, const LayoutNode& where,
                                        const std::string& key) const {
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::path path(file);
    if (path.is_absolute()) {
        if (fs::is_regular_file(path, ignored)) return path;
    } else {
        for (const fs::path& base : {layoutDirectory_, fs::path(ORVID_SOURCE_DIR)}) {
            if (base.empty()) continue;
            if (fs::is_regular_file(base / path, ignored)) return base / path;
        }
    }
    where.fail(key, "names a file that does not exist: " + file);
}

QFont Renderer::font(const std::string& nameOrFile, double pixelSize, const LayoutNode& where,
                     const std::string& key) {
    auto named = fonts_.find(nameOrFile);
    // A name declared in fonts_ maps to its file, and any other name is taken as a file path
    // itself; the resolved path string is the cache key.
    const std::string file = resolve(named != fonts_.end() ? named->second : nameOrFile, where, key).string();
    auto loaded = loaded_.find(file);
    if (loaded == loaded_.end()) {
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) where.fail(key, "names a font that cannot be loaded: " + file);
        // Several files share a family (regular, bold...): the file's own weight picks the face.
        const QRawFont raw(QString::fromStdString(file), 12);
        loaded = loaded_
                     .emplace(file, LoadedFont{families.front(), raw.isValid() ? raw.weight() : QFont::Normal,
                                               raw.isValid() ? raw.style() : QFont::StyleNormal})
                     .first;
    }
    QFont font(loaded->second.family);
    font.setWeight(static_cast<QFont::Weight>(loaded->second.weight));
    font.setStyle(loaded->second.style);
    // Rounds the size to whole pixels and never below 1, so a size of 0.3 still draws at 1 pixel.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

RenderedDocument Renderer::render(const json& layout, std::optional<std::uint32_t> seedOverride) {
    const LayoutNode root(layout, "layout");
    root.allowOnly({"name", "description", "size", "seed", "background", "fonts", "items", "fields"});
    const auto size = root.numbers("size", 2);
    if (size[0] < 1 || size[1] < 1 || size[0] > kMaxSide || size[1] > kMaxSide)
        root.fail("size", "must be two whole numbers of pixels from 1 to " + std::to_string(kMaxSide));
    const int width = static_cast<int>(size[0]), height = static_cast<int>(size[1]);
    // A seed passed by the caller wins over the layout's "seed", which defaults to 1.
    const std::uint32_t seed =
        seedOverride ? *seedOverride : static_cast<std::uint32_t>(root.integer("seed", 1));

    // Reset on every render, so fonts declared by an earlier layout are not visible to this one.
    fonts_ = builtInFonts();
    if (root.has("fonts")) {
        const json& fonts = root.raw("fonts");
        if (!fonts.is_object()) root.fail("fonts", "must map font names to font files");
        for (const auto& [name, file] : fonts.items()) {
            if (!file.is_string()) root.fail("fonts." + name, "must be a font file");
            fonts_[name] = file.get<std::string>();
        }
    }

    QImage image(width, height, QImage::Format_ARGB32);
    // White is the base when no background is given.
    image.fill(Qt::white);
    // Background: a colour, then its textures in order.
    if (root.has("background")) {
        const json& background = root.raw("background");
        if (background.is_string()) {
            image.fill(colour(root, "background"));
        } else {
            const LayoutNode node = root.object("background");
            node.allowOnly({"color", "textures"});
            image.fill(colour(node, "color", "#FFFFFF"));
            // The seed is bumped before each texture, so the first texture uses seed × 7919 + 1
            // and each later texture gets its own sequence.
            std::uint32_t textureSeed = seed * 7919u;
            for (const LayoutNode& texture : node.objects("textures")) {
                ++textureSeed;
                const std::string kind = texture.text("kind");
                if (kind == "noise") {
                    texture.allowOnly({"kind", "amount"});
                    addNoise(image, fraction(texture, "amount", 0.04), textureSeed);
                } else if (kind == "guilloche") {
                    texture.allowOnly({"kind", "color", "lines", "amplitude", "period", "width", "opacity"});
                    drawGuilloche(image, texture, textureSeed);
                } else if (kind == "gradient") {
                    texture.allowOnly({"kind", "color", "angle", "opacity"});
                    drawGradient(image, texture);
                } else {
                    texture.fail("kind", "must be noise, guilloche or gradient");
                }
            }
        }
    }

    json fields = json::object(), texts = json::array(), photos = json::array(), zone = json::array();
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);

    // Also hands back the pixel size through pixelSize, which the zone item needs for its line
    // pitch.
    auto textFont = [&](const LayoutNode& item, const std::string& fallbackFont, double& pixelSize) {
        pixelSize = positive(item, "size", 24);
        QFont font = this->font(item.text("font", fallbackFont), pixelSize, item, "font");
        if (item.has("letter_spacing"))
            font.setLetterSpacing(QFont::AbsoluteSpacing, item.number("letter_spacing"));
        return font;
    };

    for (const LayoutNode& item : root.objects("items")) {
        const std::string type = item.text("type");
        // Each item's transforms, opacity, pen and brush are undone by the matching restore, so
        // items do not affect one another.
        painter.save();
        if (type == "text") {
            item.allowOnly({"type", "text", "x", "y", "size", "font", "color", "field", "value", "align",
                            "width", "letter_spacing", "angle", "opacity"});
            double pixelSize = 0;
            const QFont font = textFont(item, "sans", pixelSize);
            const QString text = QString::fromStdString(item.text("text"));
            const QFontMetricsF metrics(font);
            const double advance = metrics.horizontalAdvance(text);
            double left = item.number("x");
            const double top = item.number("y");
            const std::string align = item.text("align", "left");
            // Alignment works within a span starting at x: width 200 and advance 120 centred move
            // left by 40, and right-aligned by 80.
            if (align == "center" || align == "right") {
                const double span = positive(item, "width", 1);
                left += align == "center" ? (span - advance) / 2 : span - advance;
            } else if (align != "left") {
                item.fail("align", "must be left, center or right");
            }
            painter.setFont(font);
            painter.setPen(colour(item, "color", "#111111"));
            painter.setOpacity(fraction(item, "opacity", 1.0));
            // The rotation turns about (x, y), and the text is drawn with its baseline at y plus
            // the ascent, so y is the top of the recorded box.
            painter.translate(item.number("x"), top);
            painter.rotate(item.number("angle", 0));
            painter.translate(-item.number("x"), -top);
            painter.drawText(QPointF(left, top + metrics.ascent()), text);
            json entry{{"text", item.text("text")},
                       {"box", box(QRectF(left, top, advance, metrics.ascent() + metrics.descent()))}};
            if (item.has("field")) {
                entry["field"] = item.text("field");
                // The field's value is "value" if given, else the drawn text.
                fields[item.text("field")] = item.text("value", item.text("text"));
            }
            texts.push_back(std::move(entry));
        } else if (type == "mrz") {
            item.allowOnly({"type", "lines", "compose", "x", "y", "size", "font", "color", "line_height",
                            "width", "fields", "letter_spacing"});
            std::vector<std::string> lines;
            // Fails when both or neither of lines and compose are present, since the two has()
            // calls are then equal.
            if (item.has("compose") == item.has("lines")) item.fail("", "needs either lines or compose");
            if (item.has("lines")) {
                lines = item.texts("lines");
            } else {
                try {
                    ComposedZone composed = composeZone(item.raw("compose"));
                    lines = composed.lines;
                    if (item.boolean("fields", true))
                        for (const auto& [key, value] : composed.fields) fields[key] = value;
                } catch (const std::invalid_argument& problem) {
                    // Composition errors are rethrown as a layout failure at "compose", so the
                    // message names the layout place.
                    item.fail("compose", std::string("cannot be composed: ") + problem.what());
                }
            }
            double pixelSize = 0;
            const QFont font = textFont(item, "ocrb", pixelSize);
            const QFontMetricsF metrics(font);
            const double pitch = positive(item, "line_height", 1.5) * pixelSize;
            painter.setFont(font);
            painter.setPen(colour(item, "color", "#101010"));
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const QString line = QString::fromStdString(lines[i]);
                const double natural = metrics.horizontalAdvance(line);
                // With a width, each line is scaled horizontally to fill it: width 600 over a
                // natural 500 gives 1.2, and the recorded box is then 600 wide. A line of zero
                // advance is left unscaled.
                const double stretch =
                    item.has("width") && natural > 0 ? positive(item, "width", 1) / natural : 1.0;
                const double top = item.number("y") + static_cast<double>(i) * pitch;
                painter.save();
                painter.translate(item.number("x"), top + metrics.ascent());
                painter.scale(stretch, 1.0);
                painter.drawText(QPointF(0, 0), line);
                painter.restore();
                zone.push_back(lines[i]);
                texts.push_back({{"text", lines[i]},
                                 {"mrz", true},
                                 {"box", box(QRectF(item.number("x"), top, natural * stretch,
                                                    metrics.ascent() + metrics.descent()))}});
            }
        } else if (type == "photo" || type == "image") {
            item.allowOnly({"type", "file", "x", "y", "w", "h", "crop", "fit", "grey", "opacity", "face"});
            const auto file = resolve(item.text("file"), item, "file");
            QImage source(QString::fromStdString(file.string()));
            if (source.isNull()) item.fail("file", "is not an image that can be read: " + file.string());
            if (item.has("crop")) {
                const auto crop = item.numbers("crop", 4);
                // The crop is clipped to the image, and it fails only if nothing of it remains.
                const QRect area = QRectF(crop[0], crop[1], crop[2], crop[3]).toAlignedRect() & source.rect();
                if (area.isEmpty()) item.fail("crop", "lies outside the image");
                source = source.copy(area);
            }
            if (item.boolean("grey", false))
                source =
                    source.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
            const QRectF target(item.number("x"), item.number("y"), positive(item, "w", 1),
                                positive(item, "h", 1));
            QRectF from(source.rect());
            const std::string fit = item.text("fit", "cover");
            if (fit == "cover") {
                // Keep the proportions and fill the target, cutting the excess at the centre.
                const double scale =
                    std::max(target.width() / source.width(), target.height() / source.height());
                const QSizeF shown(target.width() / scale, target.height() / scale);
                from = QRectF(
                    QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2),
                    shown);
            } else if (fit != "stretch") {
                item.fail("fit", "must be cover or stretch");
            }
            painter.setOpacity(fraction(item, "opacity", 1.0));
            painter.drawImage(target, source, from);
            // A face box is recorded by default for photo items and not for image items.
            if (item.boolean("face", type == "photo")) photos.push_back(box(target));
        } else if (type == "rect") {
            item.allowOnly(
                {"type", "x", "y", "w", "h", "color", "border", "border_width", "radius", "opacity"});
            const QRectF area(item.number("x"), item.number("y"), positive(item, "w", 1),
                              positive(item, "h", 1));
            painter.setOpacity(fraction(item, "opacity", 1.0));
            // Without "color" the rectangle is not filled, and without "border" it has no outline.
            painter.setBrush(item.has("color") ? QBrush(colour(item, "color")) : QBrush(Qt::NoBrush));
            painter.setPen(item.has("border")
                               ? QPen(colour(item, "border"), positive(item, "border_width", 1))
                               : QPen(Qt::NoPen));
            const double radius = item.number("radius", 0);
            painter.drawRoundedRect(area, radius, radius);
        } else if (type == "guilloche") {
            item.allowOnly(
                {"type", "x", "y", "w", "h", "color", "lines", "amplitude", "period", "width", "opacity"});
            const QRectF area(item.number("x"), item.number("y"), positive(item, "w", 1),
                              positive(item, "h", 1));
            // The seed depends on how many texts were recorded before this item, so moving a text
            // item ahead of it changes the pattern.
            drawGuilloche(painter, area, item,
                          seed * 7919u + 1000u + static_cast<std::uint32_t>(texts.size()));
        } else if (type == "line") {
            item.allowOnly({"type", "x1", "y1", "x2", "y2", "color", "width", "opacity"});
            painter.setOpacity(fraction(item, "opacity", 1.0));
            painter.setPen(QPen(colour(item, "color", "#111111"), positive(item, "width", 1)));
            painter.drawLine(QPointF(item.number("x1"), item.number("y1")),
                             QPointF(item.number("x2"), item.number("y2")));
        } else {
            item.fail("type", "must be text, mrz, photo, image, rect, guilloche or line");
        }
        painter.restore();
    }
    // The painter must be ended before the image is converted and returned.
    painter.end();

    // Fields written out in the layout stand over those derived from a composed zone.
    if (root.has("fields")) {
        const json& given = root.raw("fields");
        if (!given.is_object()) root.fail("fields", "must map field keys to texts");
        for (const auto& [key, value] : given.items()) {
            if (!value.is_string()) root.fail("fields." + key, "must be a text");
            fields[key] = value;
        }
    }

    RenderedDocument document;
    // Dropping alpha here gives a plain RGB image.
    document.image = image.convertToFormat(QImage::Format_RGB888);
    document.expected = {{"size", json::array({width, height})},
                         {"seed", seed},
                         {"fields", fields},
                         {"mrz", zone},
                         {"texts", texts},
                         {"photos", photos}};
    if (root.has("name")) document.expected["name"] = root.text("name");
    return document;
}

}  // namespace orvid::docgen
