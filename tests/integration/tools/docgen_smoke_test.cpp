// orvid-docgen run as a program: the example layout renders, its zone is right, clips come out
// readable and reproducible, variants redraw a layout reproducibly, and a broken layout is refused
// with its place named.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <opencv2/videoio.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/image/Image.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// status is -1 when the program could not be started or did not exit normally.
struct Outcome {
    int status = -1;
    std::string output;  // standard output and error together
};

// Wraps the text in single quotes for the shell and writes each quote inside it as '\''. For
// example, it's becomes 'it'\''s', so no argument is split up or expanded.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The program runs through the shell with 2>&1, so its messages and its standard output arrive
// together. The output is read to the end before pclose, so the exit status covers the whole run.
Outcome docgen(const std::vector<std::string>& args) {
    std::string command = quoted(std::string(ORVID_BINARY_DIR) + "/bin/orvid-docgen");
    for (const auto& arg : args) command += " " + quoted(arg);
    command += " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        outcome.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// A missing file or text that is not JSON gives a discarded value rather than an exception. The
// tests then check its kind.
json readJson(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

// Binary mode reads the bytes unchanged, which is what the byte-for-byte comparisons of images
// need. A missing file gives an empty string.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Docgen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // This is the example layout shipped with the tool. Its expected output is written next to
    // each rendered page as a .json file with the same stem.
    const std::string layout = std::string(ORVID_SOURCE_DIR) + "/tools/docgen/layouts/passport-td3-uto.json";
    // folder is declared before dir on purpose. Members are built in declaration order, so dir
    // binds to the path of a folder that already exists.
    orvid::testing::TemporaryFolder folder{"orvid-docgen"};
    const fs::path& dir = folder.path();
};

TEST_F(Docgen, RendersThePassportLayoutWithItsExpectedFields) {
    const fs::path page = dir / "passport.png";
    const Outcome run = docgen({"render", layout, "-o", page.string()});
    ASSERT_EQ(run.status, 0) << run.output;

    const orvid::Image image = orvid::Image::fromFile(page.string());
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.width(), 1250);
    EXPECT_EQ(image.height(), 880);

    // Rendering passport.png also writes passport.json, which gives the machine-readable zone
    // lines, the fields, the photos and every painted text with its box as x, y, width and height.
    const json expected = readJson(dir / "passport.json");
    ASSERT_TRUE(expected.is_object());
    EXPECT_EQ(expected["mrz"], json::array({"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                            "L898902C36UTO7408122F3404159ZE184226B<<<<<16"}));
    EXPECT_EQ(expected["fields"]["document_number"], "L898902C3");
    EXPECT_EQ(expected["fields"]["validity_date"], "15.04.2034");
    EXPECT_EQ(expected["fields"]["sex"], "FEMALE");
    ASSERT_EQ(expected["photos"].size(), 1u);
    // Every painted box lies on the page.
    for (const auto& text : expected["texts"]) {
        const auto box = text["box"].get<std::vector<double>>();
        EXPECT_GE(box[0], 0) << text;
        EXPECT_LE(box[0] + box[2], 1250) << text;
        EXPECT_LE(box[1] + box[3], 880) << text;
    }
    // The zone is dark print on a light band: the page is not blank there.
    const auto& zoneBox = expected["texts"].back()["box"];
    const int x = static_cast<int>(zoneBox[0].get<double>() + 10),
              y = static_cast<int>(zoneBox[1].get<double>());
    int dark = 0;
    for (int row = y; row < y + static_cast<int>(zoneBox[3].get<double>()); ++row)
        for (int col = x; col < x + 400; ++col)
            if (image.data()[(static_cast<std::size_t>(row) * image.width() + col) * image.channels()] < 80)
                ++dark;
    EXPECT_GT(dark, 500);

    // The same layout renders to the same bytes.
    ASSERT_EQ(docgen({"render", layout, "-o", (dir / "again.png").string()}).status, 0);
    EXPECT_EQ(fileBytes(page), fileBytes(dir / "again.png"));
}

TEST_F(Docgen, ComposesTheIcaoSpecimenZones) {
    // Each format in the cases adds its own code and number to this same person. The dates are
    // given as year-month-day and come back in the fields as day.month.year.
    const json person = {{"issuing_state", "UTO"},      {"surname", "ERIKSSON"},
                         {"given_names", "ANNA MARIA"}, {"birth_date", "1974-08-12"},
                         {"expiry_date", "2012-04-15"}, {"sex", "F"}};
    struct Case {
        json extra;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {{{"format", "TD3"},
          {"document_code", "P"},
          {"document_number", "L898902C3"},
          {"personal_number", "ZE184226B"}},
         {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", "L898902C36UTO7408122F1204159ZE184226B<<<<<10"}},
        {{{"format", "TD2"}, {"document_code", "I"}, {"document_number", "D23145890"}},
         {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<", "D231458907UTO7408122F1204159<<<<<<<6"}},
        {{{"format", "TD1"}, {"document_code", "I"}, {"document_number", "D23145890"}},
         {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
          "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"}},
    };
    for (const Case& c : cases) {
        json description = person;
        description.update(c.extra);
        const Outcome run = docgen({"mrz", description.dump()});
        ASSERT_EQ(run.status, 0) << run.output;
        const json zone = json::parse(run.output, nullptr, false);
        EXPECT_EQ(zone["lines"], c.lines) << c.extra;
        EXPECT_EQ(zone["fields"]["first_name"], "ANNA MARIA");
        EXPECT_EQ(zone["fields"]["birth_date"], "12.08.1974");
    }
    // A birth date of February 30th is refused with exit status 1.
    EXPECT_EQ(docgen({"mrz", R"({"document_code": "P", "issuing_state": "UTO", "surname": "X",
                                 "document_number": "1", "birth_date": "1974-02-30", "expiry_date": "2030-01-01"})"})
                  .status,
              1);
}

TEST_F(Docgen, FilmsAPageIntoReproducibleFramesAndAVideo) {
    const fs::path page = dir / "passport.png";
    ASSERT_EQ(docgen({"render", layout, "-o", page.string()}).status, 0);

    const std::vector<std::string> common = {"clip", "--image", page.string(), "--frames", "3"};
    // An output ending in "/" makes the tool write numbered frames and clip.json into that folder.
    // Runs with the same seed must give the same bytes, and a different seed must give different
    // bytes.
    auto framesInto = [&](const std::string& folder, const std::string& seed) {
        auto args = common;
        args.insert(args.end(), {"-o", (dir / folder).string() + "/", "--seed", seed, "--size", "640x360"});
        return docgen(args);
    };
    ASSERT_EQ(framesInto("a", "7").status, 0);
    ASSERT_EQ(framesInto("b", "7").status, 0);
    ASSERT_EQ(framesInto("c", "8").status, 0);
    for (int i = 0; i < 3; ++i) {
        char name[32];
        // %04d pads the index to four digits, so i = 2 reads frame_0002.png.
        std::snprintf(name, sizeof name, "frame_%04d.png", i);
        const orvid::Image frame = orvid::Image::fromFile((dir / "a" / name).string());
        ASSERT_FALSE(frame.empty()) << name;
        EXPECT_EQ(frame.width(), 640);
        EXPECT_EQ(frame.height(), 360);
        EXPECT_EQ(fileBytes(dir / "a" / name), fileBytes(dir / "b" / name)) << name;
    }
    EXPECT_NE(fileBytes(dir / "a" / "frame_0000.png"), fileBytes(dir / "c" / "frame_0000.png"));

    const json clip = readJson(dir / "a" / "clip.json");
    EXPECT_EQ(clip["fields"]["document_number"], "L898902C3");
    ASSERT_EQ(clip["frames"].size(), 3u);
    // Each corner of the page in the first frame must lie across the 640-pixel width.
    for (const auto& corner : clip["frames"][0]["corners"]) {
        EXPECT_GT(corner[0].get<double>(), 0);
        EXPECT_LT(corner[0].get<double>(), 640);
    }

    auto args = common;
    // A .avi output gives a video instead, with clip.json written next to it in dir. Every frame
    // it holds must have the requested 1280×720 size.
    args.insert(args.end(), {"-o", (dir / "clip.avi").string(), "--size", "1280x720"});
    ASSERT_EQ(docgen(args).status, 0);
    cv::VideoCapture video((dir / "clip.avi").string());
    ASSERT_TRUE(video.isOpened());
    int frames = 0;
    cv::Mat frame;
    while (video.read(frame)) {
        EXPECT_EQ(frame.cols, 1280);
        EXPECT_EQ(frame.rows, 720);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(fs::is_regular_file(dir / "clip.json"));
}

// The box of the first painted text that reads `text`.
std::vector<double> boxOf(const json& expected, const std::string& text) {
    for (const auto& entry : expected["texts"])
        if (entry["text"] == text) return entry["box"].get<std::vector<double>>();
    return {};
}

TEST_F(Docgen, VariantsRedrawTheLayoutShiftedScaledAndInAnotherFont) {
    auto render = [&](const std::string& name, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"render", layout, "-o", (dir / (name + ".png")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome run = docgen(args);
        EXPECT_EQ(run.status, 0) << run.output;
        return readJson(dir / (name + ".json"));
    };
    // With no variant the description has no "variant" key, and variant 0 renders the same bytes
    // as none.
    const json base = render("base", {});
    EXPECT_FALSE(base.contains("variant"));
    render("zero", {"--variant", "0"});
    EXPECT_EQ(fileBytes(dir / "base.png"), fileBytes(dir / "zero.png"));

    render("two", {"--variant", "2"});
    render("again", {"--variant", "2"});
    EXPECT_EQ(fileBytes(dir / "two.png"), fileBytes(dir / "again.png"));

    const auto name = boxOf(base, "ERIKSSON");
    const auto zone = base["texts"].back()["box"].get<std::vector<double>>();
    ASSERT_EQ(name.size(), 4u);
    std::set<std::string> fonts;
    // Each of variants 1 to 6 must be drawn the same way each time. Its scale must differ from 1
    // by 5% to 12%, the name must move by more than 5 pixels, and its height must follow the scale
    // within 0.03. Meanwhile the fields, the zone lines and the zone's size must stay unchanged,
    // and every box must stay on the 1250×880 page.
    for (int number = 1; number <= 6; ++number) {
        const json drawn = render("v" + std::to_string(number), {"--variant", std::to_string(number)});
        ASSERT_TRUE(drawn.contains("variant")) << number;
        const json& variant = drawn["variant"];
        fonts.insert(variant["font"].get<std::string>());
        const double scale = variant["scale"].get<double>();
        EXPECT_GE(std::abs(scale - 1.0), 0.05) << number;
        EXPECT_LE(std::abs(scale - 1.0), 0.12) << number;

        const auto moved = boxOf(drawn, "ERIKSSON");
        ASSERT_EQ(moved.size(), 4u);
        EXPECT_GT(std::hypot(moved[0] - name[0], moved[1] - name[1]), 5.0) << number;
        EXPECT_NEAR(moved[3] / name[3], scale, 0.03) << number;
        // The zone's print is standard: it moves with the page but keeps its size.
        const auto movedZone = drawn["texts"].back()["box"].get<std::vector<double>>();
        EXPECT_DOUBLE_EQ(movedZone[2], zone[2]) << number;
        EXPECT_DOUBLE_EQ(movedZone[3], zone[3]) << number;
        EXPECT_EQ(drawn["fields"], base["fields"]) << number;
        EXPECT_EQ(drawn["mrz"], base["mrz"]) << number;
        for (const auto& text : drawn["texts"]) {
            const auto box = text["box"].get<std::vector<double>>();
            EXPECT_GE(box[0], 0) << number << " " << text;
            EXPECT_GE(box[1], 0) << number << " " << text;
            EXPECT_LE(box[0] + box[2], 1250) << number << " " << text;
            EXPECT_LE(box[1] + box[3], 880) << number << " " << text;
        }
    }
    // Across the six variants, exactly these three fonts must be used.
    EXPECT_EQ(fonts, (std::set<std::string>{"sans", "condensed", "serif"}));

    // A picture cannot be redrawn.
    EXPECT_EQ(docgen({"clip", "--image", (dir / "base.png").string(), "--variant", "1", "-o",
                      (dir / "clip/").string()})
                  .status,
              2);
}

TEST_F(Docgen, RefusesABrokenLayoutNamingThePlace) {
    struct Case {
        std::string layout;
        std::string place;
    };
    // Each broken layout must fail with status 1, name the JSON path of the faulty value and leave
    // no image behind.
    const std::vector<Case> cases = {
        {R"({"size": [100, 50], "items": [{"type": "text", "text": "A", "x": 1, "y": 1, "colour": "#000000"}]})",
         "layout.items[0].colour"},
        {R"({"size": [100, 50], "items": [{"type": "photo", "file": "nowhere.png", "x": 0, "y": 0, "w": 9, "h": 9}]})",
         "layout.items[0].file"},
        {R"({"size": [100, 50], "items": [{"type": "text", "text": "A", "x": 1, "y": 1, "font": "missing.ttf"}]})",
         "layout.items[0].font"},
        {R"({"size": [0, 50]})", "layout.size"},
        {R"({"size": [100, 50], "background": {"color": "red"}})", "layout.background.color"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "broken.json";
        std::ofstream(file) << c.layout;
        const Outcome run = docgen({"render", file.string(), "-o", (dir / "broken.png").string()});
        EXPECT_EQ(run.status, 1) << c.layout;
        EXPECT_NE(run.output.find(c.place), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "broken.png"));
    }
    // Rendering with no -o output gives status 2, and so does a clip whose output ends in .mkv.
    EXPECT_EQ(docgen({"render", layout}).status, 2);
    EXPECT_EQ(docgen({"clip", "--image", "x.png", "-o", (dir / "x.mkv").string()}).status, 2);
}

}  // namespace
