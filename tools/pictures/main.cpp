// orvid-pictures OUTDIR: draws the library's own pictures into OUTDIR. The same program on the
// same machine gives the same bytes, so data/pictures can be checked against a fresh run.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CardPictogram.h"
#include "FacePictogram.h"
#include "GifWriter.h"
#include "LoadingSpinner.h"

using namespace orvid::pictures;

namespace {

// A face pose and how long it is shown, in hundredths of a second.
struct Keyframe {
    FacePose pose;
    int delayCentiseconds;
};

// Draws one frame per keyframe, all with the same arrow, keeping each keyframe's delay.
std::vector<GifFrame> faceFrames(const std::vector<Keyframe>& keyframes, TurnHint hint) {
    std::vector<GifFrame> frames;
    for (const Keyframe& keyframe : keyframes)
        frames.push_back({FacePictogram::draw(keyframe.pose, hint), keyframe.delayCentiseconds});
    return frames;
}

// A turn to one side (-1 left, 1 right) and back, holding the turned pose a little.
std::vector<Keyframe> turnAndBack(double side) {
    // With side -1 the turns run 0, -1/3, -2/3, -1, -2/3, -1/3, and the loop then returns to 0,
    // for 80 hundredths per cycle. The centre and fully turned poses hold for 20, the steps
    // between for 10.
    return {{{0, 1, 0}, 20},    {{side / 3, 1, 0}, 10},     {{2 * side / 3, 1, 0}, 10},
            {{side, 1, 0}, 20}, {{2 * side / 3, 1, 0}, 10}, {{side / 3, 1, 0}, 10}};
}

std::vector<Keyframe> turnEitherWay() {
    // Swings through the left and back to centre, then through the right and back toward centre,
    // for 140 hundredths per loop.
    return {{{0, 1, 0}, 20}, {{-0.5, 1, 0}, 10}, {{-1, 1, 0}, 20}, {{-0.5, 1, 0}, 10},
            {{0, 1, 0}, 20}, {{0.5, 1, 0}, 10},  {{1, 1, 0}, 20},  {{0.5, 1, 0}, 10}};
}

std::vector<Keyframe> blink() {
    // The two open frames keep the eyes open for 40 before they half-close, stay closed for 15 and
    // half-open; the loop then returns to the open pose.
    return {{{0, 1, 0}, 20}, {{0, 1, 0}, 20}, {{0, 0.5, 0}, 10}, {{0, 0, 0}, 15}, {{0, 0.5, 0}, 10}};
}

std::vector<Keyframe> smile() {
    // Eases the smile in thirds up to full and back down, with the same timing as turnAndBack.
    return {{{0, 1, 0}, 20}, {{0, 1, 0.33}, 10}, {{0, 1, 0.66}, 10},
            {{0, 1, 1}, 20}, {{0, 1, 0.66}, 10}, {{0, 1, 0.33}, 10}};
}

std::vector<GifFrame> spinnerFrames() {
    std::vector<GifFrame> frames;
    // One frame per spoke, so step 11 loops straight back to step 0, giving one full turn every
    // 120 hundredths.
    for (int step = 0; step < LoadingSpinner::spokes; ++step)
        frames.push_back({LoadingSpinner::draw(step), 10});
    return frames;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    // Truncates any existing file; a failed open or write leaves the stream in a failed state,
    // which the check after the write catches.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

void writePng(const std::filesystem::path& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into memory first means a failed encode throws before the file is touched.
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("cannot encode " + path.string());
    writeBytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code is 2 for wrong usage, 1 for any std::exception while drawing or writing, and 0
    // otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvid-pictures OUTDIR\n");
        return 2;
    }
    // Set before QGuiApplication is constructed, so the program starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    try {
        const std::filesystem::path folder = argv[1];
        // Succeeds if the folder already exists; a failure throws and is reported below.
        std::filesystem::create_directories(folder);
        // Built once and shared by all five face animations, so they all use the same colour
        // table.
        const auto facePalette = paletteWithBlends(FacePictogram::colours());
        writeBytes(folder / "blink.gif", encodeGif(faceFrames(blink(), TurnHint::none), facePalette));
        writeBytes(folder / "smiling.gif", encodeGif(faceFrames(smile(), TurnHint::none), facePalette));
        writeBytes(folder / "left_rotation.gif",
                   encodeGif(faceFrames(turnAndBack(-1), TurnHint::left), facePalette));
        writeBytes(folder / "right_rotation.gif",
                   encodeGif(faceFrames(turnAndBack(1), TurnHint::right), facePalette));
        writeBytes(folder / "rotation_left_right.gif",
                   encodeGif(faceFrames(turnEitherWay(), TurnHint::both), facePalette));
        writeBytes(folder / "loading.gif",
                   encodeGif(spinnerFrames(), paletteWithBlends(LoadingSpinner::colours())));
        writePng(folder / "card_withoutframe.png", CardPictogram::front());
        writePng(folder / "card_back_withoutframe.png", CardPictogram::back());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orvid-pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
