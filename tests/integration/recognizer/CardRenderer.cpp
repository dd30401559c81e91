/*
 * Draws test pictures offscreen with Qt. renderPage and renderCardFrame paint each PrintedText
 * onto an RGB image, write the glyphs' tight box back into that text, then copy the pixels into a
 * BGR Image. centredOnBlack pads a picture and shifts the boxes by the same offset. inShadow
 * darkens a picture toward the right and adds seeded noise. ensureApplication runs before drawing,
 * because fontFor registers its fonts on first use.
 */
#include "CardRenderer.h"

#include <unistd.h>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace orvid::testing {

namespace {

// Both fonts must exist at these paths, or family throws a runtime_error naming the missing file.
constexpr const char* sansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* zoneFile = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";

// Fonts need a GUI application; the offscreen platform needs no display.
void ensureApplication() {
    // These are static because the Qt application keeps referring to argc and argv for as long as
    // it exists.
    static int argc = 1;
    static char name[] = "orvid-test";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance()) return;
    // A platform the caller already chose is left as it is.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder and complains on every run without one.
        const std::filesystem::path runtime =
            std::filesystem::temp_directory_path() / ("orvid-test-runtime-" + std::to_string(getuid()));
        // create_directories succeeds when the folder already exists, and permissions then leaves
        // only the owner's read, write and execute bits.
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    // Never destroyed: Qt's own statics may be gone by the time a static application would be.
    static auto* application = new QGuiApplication(argc, argv);
    (void)application;
}

QString family(const char* file) {
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0) throw std::runtime_error(std::string("cannot load the font ") + file);
    // Takes the first family the file registers.
    return QFontDatabase::applicationFontFamilies(id).at(0);
}

QFont fontFor(const PrintedText& text) {
    // These are static, so each font file is registered once per process, on the first text drawn.
    static const QString sans = family(sansFile);
    static const QString zone = family(zoneFile);
    QFont font(text.font == PrintedText::Font::Zone ? zone : sans);
    // Rounds to the nearest pixel: 22.5 becomes 23 and 22.4 becomes 22.
    font.setPixelSize(static_cast<int>(text.pixelSize + 0.5));
    // The same font object is used for painting and, in draw, for measuring, so both work from
    // unhinted outlines.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

Image toImage(const QImage& picture) {
    // QImage rows are padded to four bytes, so the pixels are copied row by row. At width 1001,
    // each row has 3003 data bytes but takes 3004 in the QImage.
    const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bgr.width()) * bgr.height() * 3);
    const std::size_t rowBytes = static_cast<std::size_t>(bgr.width()) * 3;
    for (int row = 0; row < bgr.height(); ++row)
        std::copy(bgr.constScanLine(row), bgr.constScanLine(row) + rowBytes, pixels.begin() + row * rowBytes);
    return Image(bgr.width(), bgr.height(), 3, std::move(pixels));
}

// Takes texts by reference because each text's box is written back.
void draw(QPainter& painter, std::vector<PrintedText>& texts) {
    for (auto& text : texts) {
        // Takes the colour as 0xRRGGBB; fromRgb ignores the top byte, so the print is opaque.
        painter.setPen(QColor::fromRgb(static_cast<QRgb>(text.colour)));
        const QFont font = fontFor(text);
        painter.setFont(font);
        const QString value = QString::fromStdString(text.text);
        painter.drawText(QPointF(text.x, text.baseline), value);
        // The tight box is relative to the baseline origin, with negative y above it. Translating
        // it gives picture coordinates, so box.y is the top of the glyphs.
        const QRectF tight = QFontMetricsF(font).tightBoundingRect(value).translated(text.x, text.baseline);
        text.box = {tight.x(), tight.y(), tight.width(), tight.height()};
    }
}

}  // namespace

// Returns the first text equal to the string, so duplicates resolve to the earliest; throws
// out_of_range when none matches.
const PrintedText& Picture::printed(const std::string& text) const {
    for (const auto& t : texts)
        if (t.text == text) return t;
    throw std::out_of_range("nothing printed as " + text);
}

Picture renderPage(int width, int height, std::vector<PrintedText> texts) {
    ensureApplication();
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(245, 244, 238));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, texts);
    // Ends painting before the pixels are copied out.
    painter.end();
    return {toImage(picture), std::move(texts)};
}

Picture centredOnBlack(const Picture& picture, int width, int height) {
    // Integer halves round down. A 701-wide picture in a 720-wide frame gets left 9.
    const int left = (width - picture.image.width()) / 2, top = (height - picture.image.height()) / 2;
    const int channels = picture.image.channels();
    // Zero-filled, so everything outside the picture is black.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels, 0);
    const std::size_t rowBytes = static_cast<std::size_t>(picture.image.width()) * channels;
    for (int row = 0; row < picture.image.height(); ++row)
        std::copy_n(picture.image.data() + row * rowBytes, rowBytes,
                    pixels.begin() + ((static_cast<std::size_t>(top) + row) * width + left) * channels);
    // The texts are copied, and their boxes move by the same left and top as the pixels.
    Picture framed{Image(width, height, channels, std::move(pixels)), picture.texts};
    for (auto& text : framed.texts) {
        text.box.x += left;
        text.box.y += top;
    }
    return framed;
}

Image inShadow(const Image& picture) {
    // The fixed seed gives the same noise on every call for the same image.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 6);
    const int width = picture.width(), height = picture.height(), channels = picture.channels();
    std::vector<std::uint8_t> pixels(picture.data(), picture.data() + picture.byteCount());
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const double x = double(column) / width, y = double(row) / height;
            // Light is 1.0 at the top-left, about 0.37 at the top-right (x near 1 gives 0.1) and
            // 0.3 at the bottom-right, where the clamp reaches 0.
            const double light = 0.3 + 0.7 * std::clamp(1.2 - 1.1 * x - 0.3 * y, 0.0, 1.0);
            std::uint8_t* pixel = pixels.data() + (static_cast<std::size_t>(row) * width + column) * channels;
            for (int c = 0; c < channels; ++c)
                pixel[c] =
                    static_cast<std::uint8_t>(std::clamp(pixel[c] * light + noise(random), 0.0, 255.0));
        }
    return Image(width, height, channels, std::move(pixels));
}

const std::vector<std::string>& cardZoneLines() {
    // Static, so every call returns the same vector.
    static const std::vector<std::string> lines{
        "I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6", "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
    return lines;
}

Picture renderCardFrame(int width, int height) {
    ensureApplication();
    // Only the width sets the scale. At 960 across, s is 0.75, the 30-pixel title becomes 23
    // pixels, and the card's bottom sits at 517.5.
    const double s = width / 1280.0;
    using Font = PrintedText::Font;
    std::vector<PrintedText> texts{
        {"ROYAUME DU MAROC", Font::Sans, 30 * s, 420 * s, 120 * s, {}},
        {"CARTE NATIONALE D'IDENTITE", Font::Sans, 22 * s, 400 * s, 160 * s, {}},
        {"ALAMI", Font::Sans, 26 * s, 420 * s, 230 * s, {}},
        {"MOHAMED", Font::Sans, 26 * s, 420 * s, 280 * s, {}},
        {"Né le 12.03.1990", Font::Sans, 22 * s, 420 * s, 330 * s, {}},
        {"Né à Fès", Font::Sans, 22 * s, 420 * s, 370 * s, {}},
        {"AB123456", Font::Sans, 24 * s, 420 * s, 420 * s, {}},
        {"Valable jusqu'au 01.01.2030", Font::Sans, 22 * s, 800 * s, 420 * s, {}},
        {"Sexe M", Font::Sans, 22 * s, 1040 * s, 250 * s, {}},
    };
    // The zone lines sit at baselines 560, 610 and 660 times s.
    for (std::size_t i = 0; i < cardZoneLines().size(); ++i)
        texts.push_back({cardZoneLines()[i], Font::Zone, 34 * s, 190 * s, (560 + 50 * i) * s, {}});

    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(92, 80, 68));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(236, 232, 219));
    // Draws the card on the table colour, then a grey block standing for the photo.
    painter.drawRoundedRect(QRectF(140 * s, 60 * s, 1000 * s, 630 * s), 32 * s, 32 * s);
    painter.setBrush(QColor(150, 138, 126));
    painter.drawRect(QRectF(180 * s, 190 * s, 200 * s, 250 * s));
    draw(painter, texts);
    painter.end();
    return {toImage(picture), std::move(texts)};
}

}  // namespace orvid::testing

// Under AddressSanitizer: fontconfig keeps its font cache for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Under ThreadSanitizer: Qt paints on its own thread pool, OpenCV runs on TBB's threads and probes
// files with GDAL; none of them is built with the sanitizer, so their inner workings read as races.
extern "C" const char* __tsan_default_suppressions() {
    // Each entry names a library and the report kind to silence, one per line.
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libtbb.so\ndeadlock:libgdal.so\n";
}
