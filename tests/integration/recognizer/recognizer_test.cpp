// The real recognizer (Tesseract) on pictures rendered with real fonts, through the wrapper the
// readers use, and through `orvid ocr`.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CardRenderer.h"
#include "core/StringMetrics.h"
#include "platform/queue/MainQueue.h"
#include "platform/text/RecognizerConfig.h"
#include "platform/text/TesseractRecognizer.h"
#include "recognition/orvOcrEngine.h"

namespace orvid {
namespace {

namespace fs = std::filesystem;
using testing::Picture;
using testing::PrintedText;
using namespace std::chrono_literals;

constexpr double boxTolerance = 3;  // pixels

std::string describe(const OrvTextLines& lines) {
    std::string all;
    for (const auto& line : lines)
        all += "\n  \"" + line->value + "\" at (" + std::to_string(static_cast<int>(line->bounds.x)) + ", " +
               std::to_string(static_cast<int>(line->bounds.y)) + ", " +
               std::to_string(static_cast<int>(line->bounds.width)) + ", " +
               std::to_string(static_cast<int>(line->bounds.height)) + ")";
    return all;
}

std::vector<OrvTextLinePtr> linesReading(const OrvTextLines& lines, const std::string& text) {
    std::vector<OrvTextLinePtr> found;
    for (const auto& line : lines)
        if (line->value == text) found.push_back(line);
    return found;
}

void expectBoxOnText(const Rect& box, const Rect& printed) {
    EXPECT_NEAR(box.minX(), printed.minX(), boxTolerance);
    EXPECT_NEAR(box.maxX(), printed.maxX(), boxTolerance);
    EXPECT_NEAR(box.minY(), printed.minY(), boxTolerance);
    EXPECT_NEAR(box.maxY(), printed.maxY(), boxTolerance);
}

bool isZoneText(const std::string& text) {
    return !text.empty() &&
           text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<") == std::string::npos;
}

// Recognises through the wrapper's asynchronous path, as the readers do.
OrvTextLines recognizeOnMainQueue(orvOcrEngine& engine, const Image& image, bool blocks) {
    struct Delivered {
        int calls = 0;
        OrvTextLines lines;
    };
    // Shared with the completion, which may outlive this call if the time-out passes.
    auto delivered = std::make_shared<Delivered>();
    auto completion = [delivered](OrvTextLines lines) {
        ++delivered->calls;
        delivered->lines = std::move(lines);
    };
    if (blocks) engine.recognizeBlocks(image, completion);
    else engine.recognize(image, completion);
    EXPECT_TRUE(dispatch::MainQueue::shared().runUntil([&] { return delivered->calls > 0; }, 60s));
    EXPECT_EQ(delivered->calls, 1);
    return delivered->lines;
}

class RecognizerOnACardFrame : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    struct Reading {
        Picture frame;
        OrvTextLines lines;
    };

    static orvOcrEngine& engine() {
        static orvOcrEngine shared;
        return shared;
    }

    // One recognition per frame size, shared by the tests of that size.
    static const Reading& reading() {
        static std::map<std::pair<int, int>, Reading> readings;
        const auto size = GetParam();
        auto it = readings.find(size);
        if (it == readings.end()) {
            Picture frame = testing::renderCardFrame(size.first, size.second);
            OrvTextLines lines = recognizeOnMainQueue(engine(), frame.image, false);
            it = readings.emplace(size, Reading{std::move(frame), std::move(lines)}).first;
        }
        return it->second;
    }
};

TEST_P(RecognizerOnACardFrame, TextsPrintedApartOnOneRowAreSeparateLinesWithTheirOwnBoxes) {
    const auto& [frame, lines] = reading();
    SCOPED_TRACE(describe(lines));
    for (const std::string text : {"AB123456", "Valable jusqu'au 01.01.2030"}) {
        SCOPED_TRACE(text);
        const auto found = linesReading(lines, text);
        ASSERT_EQ(found.size(), 1u);
        expectBoxOnText(found[0]->bounds, frame.printed(text).box);
    }
}

TEST_P(RecognizerOnACardFrame, ShortTextAloneAtTheCardsEdgeIsFoundOnce) {
    const auto& [frame, lines] = reading();
    SCOPED_TRACE(describe(lines));
    const auto found = linesReading(lines, "Sexe M");
    ASSERT_EQ(found.size(), 1u);
    expectBoxOnText(found[0]->bounds, frame.printed("Sexe M").box);
}

TEST_P(RecognizerOnACardFrame, AccentedLinesComeBackFolded) {
    const auto& [frame, lines] = reading();
    SCOPED_TRACE(describe(lines));
    ASSERT_EQ(linesReading(lines, "Ne a Fes").size(), 1u);
    expectBoxOnText(linesReading(lines, "Ne a Fes")[0]->bounds, frame.printed("Né à Fès").box);
    EXPECT_EQ(linesReading(lines, "Ne le 12.03.1990").size(), 1u);
    for (const auto& line : lines)
        for (unsigned char c : line->value) EXPECT_LT(c, 0x80) << line->value;
}

TEST_P(RecognizerOnACardFrame, EveryPrintedLineIsReadOnceWithItsBoxOnTheText) {
    const auto& [frame, lines] = reading();
    SCOPED_TRACE(describe(lines));
    const std::map<std::string, std::string> folded{{"Né le 12.03.1990", "Ne le 12.03.1990"},
                                                    {"Né à Fès", "Ne a Fes"}};
    for (const auto& printed : frame.texts) {
        if (printed.font != PrintedText::Font::Sans) continue;
        const std::string expected = folded.count(printed.text) ? folded.at(printed.text) : printed.text;
        SCOPED_TRACE(expected);
        const auto found = linesReading(lines, expected);
        ASSERT_EQ(found.size(), 1u);
        expectBoxOnText(found[0]->bounds, printed.box);
    }
}

TEST_P(RecognizerOnACardFrame, ZoneLinesComeBackWholeAsZoneCharacters) {
    const auto& [frame, lines] = reading();
    SCOPED_TRACE(describe(lines));
    const bool ownModel = fs::exists(fs::path(ORVID_SOURCE_DIR) / "data/tessdata/mrz.traineddata");
    for (const auto& zone : testing::cardZoneLines()) {
        SCOPED_TRACE(zone);
        const Rect printed = frame.printed(zone).box;
        std::vector<OrvTextLinePtr> onZone;
        for (const auto& line : lines)
            if (line->bounds.intersection(printed)) onZone.push_back(line);
        // One line, not split at the filler runs, boxed on the printed line.
        ASSERT_EQ(onZone.size(), 1u);
        expectBoxOnText(onZone[0]->bounds, printed);
        const std::string& text = onZone[0]->value;
        EXPECT_TRUE(isZoneText(text)) << text;
        // The zone model reads the line as printed, give or take a slip the parser's check
        // digits catch; the general model is only asked to get the line's start right.
        if (ownModel) {
            EXPECT_LE(StringMetrics(text).distanceLevenshtein(zone), 2) << text;
        } else {
            EXPECT_EQ(text.substr(0, 5), zone.substr(0, 5));
        }
    }
}

// A 3840x2160 frame is read on a copy of a quarter of its pixels, where the card's print stands
// as tall as at 1920x1080: its boxes still lie on the frame's own text.
INSTANTIATE_TEST_SUITE_P(FrameSizes, RecognizerOnACardFrame,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(1920, 1080),
                                           std::make_pair(3840, 2160)),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

// A card filmed from afar: its print stands about 11 pixels tall on a portrait frame, too small for
// Tesseract to read every letter; each line still comes back right, boxed on the frame's own text.
TEST(RecognizerOnASmallCard, EveryPrintedLineIsReadWithItsBoxOnTheText) {
    const Picture frame = testing::centredOnBlack(testing::renderCardFrame(640, 360), 720, 1280);
    orvOcrEngine engine;
    const OrvTextLines lines = engine.recognizeNow(frame.image);
    SCOPED_TRACE(describe(lines));
    for (const std::string text : {"ROYAUME DU MAROC", "ALAMI", "MOHAMED", "AB123456", "Sexe M",
                                   "Valable jusqu'au 01.01.2030", "Ne le 12.03.1990"}) {
        SCOPED_TRACE(text);
        const auto found = linesReading(lines, text);
        ASSERT_EQ(found.size(), 1u);
        const std::string printed = text == "Ne le 12.03.1990" ? "Né le 12.03.1990" : text;
        expectBoxOnText(found[0]->bounds, frame.printed(printed).box);
    }
}

TEST(RecognizerOnAShadedCard, TextInTheShadowIsStillRead) {
    const Picture frame = testing::renderCardFrame(1280, 720);
    orvOcrEngine engine;
    const OrvTextLines lines = engine.recognizeNow(testing::inShadow(frame.image));
    SCOPED_TRACE(describe(lines));
    // The right of the card gets a third of the light the left gets.
    for (const std::string text : {"ALAMI", "Valable jusqu'au 01.01.2030", "Sexe M"}) {
        SCOPED_TRACE(text);
        const auto found = linesReading(lines, text);
        ASSERT_EQ(found.size(), 1u);
        expectBoxOnText(found[0]->bounds, frame.printed(text).box);
    }
}

TEST(RecognizerOnAPage, TwoLineBlockIsTwoLinesOrOneJoinedValue) {
    const Picture page = testing::renderPage(800, 300,
                                             {{"PLACE DU MARCHE", PrintedText::Font::Sans, 26, 120, 110, {}},
                                              {"RUE DES FLEURS", PrintedText::Font::Sans, 26, 120, 145, {}}});
    orvOcrEngine engine;

    const OrvTextLines lines = recognizeOnMainQueue(engine, page.image, false);
    SCOPED_TRACE(describe(lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->value, "PLACE DU MARCHE");
    EXPECT_EQ(lines[1]->value, "RUE DES FLEURS");
    expectBoxOnText(lines[0]->bounds, page.printed("PLACE DU MARCHE").box);
    expectBoxOnText(lines[1]->bounds, page.printed("RUE DES FLEURS").box);

    const OrvTextLines blocks = recognizeOnMainQueue(engine, page.image, true);
    SCOPED_TRACE(describe(blocks));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->value, "PLACE DU MARCHE RUE DES FLEURS");
    const Rect first = page.printed("PLACE DU MARCHE").box, second = page.printed("RUE DES FLEURS").box;
    const Rect both{std::min(first.minX(), second.minX()), first.minY(),
                    std::max(first.maxX(), second.maxX()) - std::min(first.minX(), second.minX()),
                    second.maxY() - first.minY()};
    expectBoxOnText(blocks[0]->bounds, both);
}

// Frames of the sample sets that once read badly, each with the lines it must read once.
TEST(RecognizerOnFilmedFrames, HardFramesOfTheSampleSetsAreRead) {
    struct Case {
        const char* why;
        const char* frame;  // below tests/blackbox
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        // The grey label above the bold address comes out faint under a bright spot, and the page
        // layout of the frame passes over it.
        {"faint label under a bright light",
         "bills/onee/degraded-harsh/frame_0001.jpg",
         {"Destinataire", "M. KARIMI YOUSSEF"}},
        // The card is turned by six degrees and blurred: the page layout takes it for a picture and
        // the sparse layout runs each line's words into one, so only the ink of those long words
        // tells how the frame leans.
        {"leaning blurred card",
         "cards/mar-id-back/degraded-harsh/frame_0001.jpg",
         {"Fille de MOHAMED", "et de KHADIJA ALAOUI"}},
    };
    orvOcrEngine engine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Image frame = Image::fromFile(std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/" + c.frame);
        ASSERT_FALSE(frame.empty()) << c.frame;
        const OrvTextLines lines = engine.recognizeNow(frame);
        SCOPED_TRACE(describe(lines));
        for (const auto& text : c.lines) EXPECT_EQ(linesReading(lines, text).size(), 1u) << text;
    }
}

// Dark lines, and far from them a small pale label that the page layout passes over: only the
// second look finds it.
Picture pageWithAPaleLabel() {
    return testing::renderPage(800, 400,
                               {{"NOM DUPONT", PrintedText::Font::Sans, 26, 40, 80, {}},
                                {"Adresse 12 rue des Lilas", PrintedText::Font::Sans, 26, 40, 140, {}},
                                {"Destinataire", PrintedText::Font::Sans, 15, 560, 330, {}, 0xb4b4b4}});
}

TEST(RecognizerWithAnchors, LooksForMissedTextsOnlyWhenTheFirstReadingLacksAnAnchor) {
    struct Case {
        const char* why;
        std::vector<std::string> anchors;
        bool paleLabelRead;
    };
    const std::vector<Case> cases{
        {"no anchors: it always looks", {}, true},
        {"every anchor read at once, told in any case and spacing", {"nomdupont", "ADRESSE"}, false},
        {"an anchor the first reading lacks", {"nom", "destinataire"}, true},
    };
    const Picture page = pageWithAPaleLabel();
    auto settings = RecognizerConfig::shared().settings();
    settings.threads = 1;
    const auto recognizer = makeTesseractRecognizerWith(settings);
    orvOcrEngine engine(recognizer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        engine.setAnchors(c.anchors);
        const OrvTextLines lines = engine.recognizeNow(page.image);
        SCOPED_TRACE(describe(lines));
        EXPECT_EQ(linesReading(lines, "NOM DUPONT").size(), 1u);
        EXPECT_EQ(linesReading(lines, "Adresse 12 rue des Lilas").size(), 1u);
        EXPECT_EQ(linesReading(lines, "Destinataire").size(), c.paleLabelRead ? 1u : 0u);
    }
}

TEST(RecognizerOnAPage, BlankPictureGivesNoLines) {
    orvOcrEngine engine;
    const Picture page = testing::renderPage(640, 480, {});
    EXPECT_TRUE(engine.recognizeNow(page.image).empty());
    EXPECT_TRUE(engine.recognizeBlocksNow(page.image).empty());
    EXPECT_TRUE(engine.recognizeNow(Image()).empty());
}

TEST(RecognizerWithoutModels, SaysSoOnceAndEveryRecognitionFails) {
    auto settings = RecognizerConfig::defaults();
    settings.dataPath = (fs::temp_directory_path() / "orvid-no-models-here").string();
    ::testing::internal::CaptureStderr();
    const auto recognizer = makeTesseractRecognizerWith(settings);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot load the models \"eng+fra\" from " + settings.dataPath), std::string::npos)
        << said;

    const Picture page =
        testing::renderPage(400, 120, {{"PLACE DU MARCHE", PrintedText::Font::Sans, 26, 20, 70, {}}});
    EXPECT_FALSE(recognizer->process(page.image).has_value());
    orvOcrEngine engine(recognizer);
    EXPECT_TRUE(recognizeOnMainQueue(engine, page.image, false).empty());
}

TEST(RecognizerWithABrokenZoneModel, SaysSoAndReadsZoneLinesWithTheGeneralModel) {
    const fs::path folder = fs::temp_directory_path() / ("orvid-broken-zone-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "mrz.traineddata") << "not a model";
    auto settings = RecognizerConfig::shared().settings();
    settings.mrzModel = "mrz";
    settings.mrzDataPath = folder.string();
    const Picture frame = testing::renderCardFrame(1280, 720);
    orvOcrEngine engine(makeTesseractRecognizerWith(settings));

    ::testing::internal::CaptureStderr();
    const OrvTextLines lines = engine.recognizeNow(frame.image);
    const std::string said = ::testing::internal::GetCapturedStderr();
    fs::remove_all(folder);

    SCOPED_TRACE(describe(lines));
    EXPECT_NE(said.find("cannot load the zone model \"mrz\" from " + folder.string()), std::string::npos)
        << said;
    for (const auto& zone : testing::cardZoneLines()) {
        SCOPED_TRACE(zone);
        std::vector<OrvTextLinePtr> onZone;
        for (const auto& line : lines)
            if (line->bounds.intersection(frame.printed(zone).box)) onZone.push_back(line);
        ASSERT_EQ(onZone.size(), 1u);
        EXPECT_TRUE(isZoneText(onZone[0]->value)) << onZone[0]->value;
    }
}

// `orvid ocr`, run as a user runs it.
struct CommandRun {
    int exitCode = -1;
    std::string out, err;
};

// `environment`: assignments put before the command, as a shell takes them.
CommandRun orvid(const std::string& arguments, const std::string& environment = "") {
    const fs::path dir = fs::temp_directory_path() / ("orvid-ocr-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The suppressions only matter to a program built with ThreadSanitizer.
    const std::string suppressions = std::string(ORVID_SOURCE_DIR) + "/tests/sanitizers/tsan.supp";
    const std::string command = "TSAN_OPTIONS=\"${TSAN_OPTIONS:-} suppressions=" + suppressions + "\" " +
                                environment + " " + std::string(ORVID_BINARY_DIR) + "/bin/orvid " +
                                arguments + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    const int status = std::system(command.c_str());
    CommandRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    run.out = slurp(dir / "out");
    run.err = slurp(dir / "err");
    return run;
}

class OrvidOcrCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvid-ocr-files-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(OrvidOcrCommand, PrintsTheLinesOrBlocksWithTheirBoxesAsJson) {
    const Picture page = testing::renderPage(900, 300,
                                             {{"Né à Fès", PrintedText::Font::Sans, 26, 60, 80, {}},
                                              {"PLACE DU MARCHE", PrintedText::Font::Sans, 26, 60, 200, {}},
                                              {"RUE DES FLEURS", PrintedText::Font::Sans, 26, 60, 235, {}}});
    const fs::path file = dir_ / "page.png";
    ASSERT_TRUE(page.image.writeFile(file.string()));

    const CommandRun lines = orvid("ocr " + file.string());
    ASSERT_EQ(lines.exitCode, 0) << lines.err;
    const auto json = nlohmann::json::parse(lines.out);
    EXPECT_EQ(json["width"], 900);
    EXPECT_EQ(json["height"], 300);
    ASSERT_EQ(json["lines"].size(), 3u) << lines.out;
    EXPECT_EQ(json["lines"][0]["text"], "Ne a Fes");
    const Rect printed = page.printed("Né à Fès").box;
    const auto& box = json["lines"][0]["box"];
    expectBoxOnText(Rect{box["x"].get<double>(), box["y"].get<double>(), box["width"].get<double>(),
                         box["height"].get<double>()},
                    printed);

    const CommandRun blocks = orvid("ocr --blocks " + file.string());
    ASSERT_EQ(blocks.exitCode, 0) << blocks.err;
    const auto joined = nlohmann::json::parse(blocks.out);
    EXPECT_FALSE(joined.contains("lines"));
    ASSERT_EQ(joined["blocks"].size(), 2u) << blocks.out;
    EXPECT_EQ(joined["blocks"][1]["text"], "PLACE DU MARCHE RUE DES FLEURS");
}

// Several recognizer instances share a picture's lines out: the reading must be the one a single
// instance gives, line for line and box for box, on a filmed card of some twenty lines.
TEST_F(OrvidOcrCommand, ReadsTheSameWithOneRecognizerOrSeveral) {
    const std::string card =
        std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/cards/mar-id-front/clean-filmed/frame_0000.jpg";
    const CommandRun one = orvid("ocr " + card, "ORVID_RECOGNIZER_THREADS=1");
    const CommandRun three = orvid("ocr " + card, "ORVID_RECOGNIZER_THREADS=3");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(three.exitCode, 0) << three.err;
    EXPECT_GE(nlohmann::json::parse(one.out)["lines"].size(), 10u) << one.out;
    EXPECT_EQ(three.out, one.out);
}

// `orvid ocr` starts orvid-ocr, whose start must not load the libraries of the screens, the video
// input or the face detector: with them, starting took longer than reading the picture.
// `orvid read` takes a file that is no PNG, JPEG, BMP, TIFF or WebP picture as a video (a PPM is one
// of one frame), which ocr refused. ocr takes a file as read does, and reads a video's first frame:
// a page written as PNG and as PPM reads the same.
TEST_F(OrvidOcrCommand, TakesTheFilesReadTakesAVideoByItsFirstFrame) {
    const Picture page =
        testing::renderPage(900, 300, {{"PLACE DU MARCHE", PrintedText::Font::Sans, 26, 60, 120, {}}});
    ASSERT_TRUE(page.image.writeFile((dir_ / "page.png").string()));
    ASSERT_TRUE(page.image.writeFile((dir_ / "page.ppm").string()));
    const CommandRun png = orvid("ocr " + (dir_ / "page.png").string());
    const CommandRun ppm = orvid("ocr " + (dir_ / "page.ppm").string());
    ASSERT_EQ(ppm.exitCode, 0) << ppm.err;
    const auto lines = nlohmann::json::parse(ppm.out)["lines"];
    ASSERT_EQ(lines.size(), 1u) << ppm.out;
    EXPECT_EQ(lines[0]["text"], "PLACE DU MARCHE");
    EXPECT_EQ(lines, nlohmann::json::parse(png.out)["lines"]);
}

TEST_F(OrvidOcrCommand, ItsProgramLoadsNoneOfTheOtherCommandsLibraries) {
    const std::string program = std::string(ORVID_BINARY_DIR) + "/bin/orvid-ocr";
    const std::string command = "ldd " + program + " >" + (dir_ / "libraries").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir_ / "libraries");
    const std::string libraries((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(libraries.find("libtesseract"), std::string::npos) << libraries;
    for (const char* other : {"libQt6", "libdlib", "libavcodec", "libavformat", "libasound", "libespeak"})
        EXPECT_EQ(libraries.find(other), std::string::npos) << other << " in\n" << libraries;
}

TEST_F(OrvidOcrCommand, BadInputIsAClearErrorWithANonZeroExit) {
    std::ofstream(dir_ / "notes.png") << "not a picture";
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases{
        {"ocr " + (dir_ / "missing.png").string(), 1,
         "orvid ocr: cannot read '" + (dir_ / "missing.png").string() + "': no such file\n"},
        {"ocr " + (dir_ / "notes.png").string(), 1,
         "orvid ocr: cannot read '" + (dir_ / "notes.png").string() +
             "' as an image or a video: it is neither"},
        {"ocr", 2, "usage: orvid ocr IMAGE [--blocks]"},
        {"ocr --lines " + (dir_ / "notes.png").string(), 2, "unknown option '--lines'"},
        {"ocr a.png b.png", 2, "one image at a time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandRun run = orvid(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
}  // namespace orvid
