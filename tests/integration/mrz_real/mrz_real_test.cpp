// Real photographs of specimen documents read through the real recognizer: every zone line as
// the zone reader sees it (the lower half of the picture), then the whole read road.
//
// The zone lines are reported line by line, and every one must be found and read exactly; the read
// road is held to its expected fields. A reading gone wrong fails, and so does a missing zone model
// (or ORVID_MRZ_BLACKBOX_MODEL=general): the general model does not read these zones, and a test
// that skipped then would let a lost or broken model pass unseen.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ZoneConfusions.h"
#include "ZoneModelChoice.h"
#include "catalog/ReaderCatalog.h"
#include "mrz/MRZReading.h"
#include "platform/image/Image.h"
#include "platform/text/TesseractRecognizer.h"
#include "recognition/DocumentReadSession.h"
#include "recognition/OcrContext.h"

namespace orvid {
namespace {

namespace fs = std::filesystem;
using Fields = std::map<std::string, std::string>;

// Folder of the specimen pictures and of lines.json, which gives each picture's zone lines; every
// test here reads both from it.
const fs::path kSpecimens = fs::path(ORVID_SOURCE_DIR) / "tests" / "data" / "mrz-real";

// An unknown model name records a failure yet returns the shared recognizer settings, so the test
// still runs and prints its readings while the failure already recorded keeps it from passing.
RecognizerConfig::Settings chosenSettings() {
    const std::string choice = mrzbb::zoneModelFromEnvironment("ORVID_MRZ_BLACKBOX_MODEL");
    auto settings = mrzbb::settingsForZoneModel(choice);
    if (!settings) {
        ADD_FAILURE() << "unknown zone model \"" << choice << "\"";
        return RecognizerConfig::shared().settings();
    }
    return *settings;
}

// True only when the model's description starts with "zone model"; each test checks this after its
// report, so the readings are still printed when the general model was chosen.
bool readsWithOwnZoneModel(const RecognizerConfig::Settings& settings) {
    return mrzbb::describeZoneModel(settings).starts_with("zone model");
}

// One zone line as drawn by hand: its box in whole-picture coordinates and its expected text,
// which is compared with readings stripped of spaces, so a text holding spaces never matches.
struct PrintedLine {
    Rect box;
    std::string text;
};

struct Specimen {
    std::string file;
    std::vector<PrintedLine> lines;
};

// Parsing is asked not to throw, so a missing or malformed lines.json gives a value that is no
// object and an empty list, which the tests' count assertion then reports; a missing "file" or
// "text" becomes an empty string.
std::vector<Specimen> specimens() {
    std::ifstream in(kSpecimens / "lines.json");
    const auto value = nlohmann::json::parse(in, nullptr, false);
    std::vector<Specimen> found;
    if (!value.is_object() || !value.contains("images")) return found;
    for (const auto& image : value["images"]) {
        Specimen specimen{image.value("file", ""), {}};
        for (const auto& line : image["lines"]) {
            const auto& b = line["box"];
            specimen.lines.push_back(
                {Rect{b[0].get<double>(), b[1].get<double>(), b[2].get<double>(), b[3].get<double>()},
                 line.value("text", "")});
        }
        found.push_back(std::move(specimen));
    }
    return found;
}

// Drops only the space character; tabs and line breaks stay in the text.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// The text recognised on the printed line's row: every recognised line that shares most of its
// height with it, left to right.
std::string readingOf(const PrintedLine& printed, const std::vector<RecognizedLine>& lines) {
    // A recognised line joins the row when the heights it shares with the printed box exceed half
    // the smaller height: printed y 100..130, read y 110..150 share 130 - 110 = 20 > 0.5 * 30 =
    // 15, so it joins; boxes apart give a negative share and stay out.
    std::vector<const RecognizedLine*> row;
    for (const auto& line : lines) {
        const double shared =
            std::min(line.box.maxY(), printed.box.maxY()) - std::max(line.box.minY(), printed.box.minY());
        if (shared > 0.5 * std::min(line.box.height, printed.box.height)) row.push_back(&line);
    }
    // Pieces of one row are put in reading order by their left edge before their texts are joined
    // without spaces.
    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->box.minX() < b->box.minX(); });
    std::string text;
    for (auto* line : row) text += withoutBlanks(line->text);
    return text;
}

// Parts separated by ", "; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

TEST(RecognizerOnRealSpecimens, ZoneLinesAsTheRecognizerReadsThem) {
    const auto settings = chosenSettings();
    const auto all = specimens();
    // Four specimens are expected; fewer means lines.json was not found, failed to parse, or lost
    // an image.
    ASSERT_EQ(all.size(), 4u) << "lines.json not found or incomplete in " << kSpecimens;
    auto recognizer = makeTesseractRecognizerWith(settings);

    std::cout << "zone lines read by " << mrzbb::describeZoneModel(settings) << ":\n";
    int exact = 0, found = 0, total = 0;
    for (const auto& specimen : all) {
        const Image picture = Image::fromFile((kSpecimens / specimen.file).string());
        ASSERT_FALSE(picture.empty()) << specimen.file;
        // The recognizer is shown only the lower half of the picture, as the zone reader crops it.
        const Rect half = mrz::lowerHalfOf(picture);
        const auto blocks = recognizer->process(picture.crop(half));
        ASSERT_TRUE(blocks.has_value()) << "the recognizer failed on " << specimen.file;
        std::vector<RecognizedLine> lines;
        for (const auto& block : *blocks)
            for (auto line : block.lines) {
                // The recognizer's boxes are in the crop's coordinates; only their y is moved by
                // the half's top so they can be matched against the hand-drawn boxes.
                line.box.y += half.y;
                lines.push_back(line);
            }
        for (std::size_t i = 0; i < specimen.lines.size(); ++i) {
            const auto& printed = specimen.lines[i];
            const std::string read = readingOf(printed, lines);
            ++total;
            // A line counts as found when anything at all was read on its row, and as exact only
            // when the reading equals the expected text.
            found += !read.empty();
            std::cout << "  " << specimen.file << " line " << i + 1 << ": ";
            if (read == printed.text) {
                ++exact;
                std::cout << "exact\n";
            } else if (read.empty()) {
                std::cout << "NOT FOUND\n";
            } else {
                std::cout << "read \"" << read << "\"\n      "
                          << joined(mrzbb::ZoneConfusions::edits(printed.text, read)) << "\n";
            }
        }
    }
    std::cout << exact << " of " << total << " zone lines read exactly\n";
    // Checked after the summary so a wrong model still shows what it read line by line.
    EXPECT_TRUE(readsWithOwnZoneModel(settings)) << "no zone model: " << mrzbb::describeZoneModel(settings);
    EXPECT_EQ(found, total) << "zone lines the recognizer did not find at all";
    EXPECT_EQ(exact, total) << "zone lines read with a character wrong";
}

// Each zone line cut out alone, from the hand-drawn box (within a pixel or two of the ink) to a few
// pixels of paper around it, as a tool or a host crops a line: the recognizer finds the line and
// reads it, although Tesseract's page layout finds no line in so little paper.
TEST(RecognizerOnRealSpecimens, ZoneLinesCutTightAreFoundAndRead) {
    const auto settings = chosenSettings();
    const auto all = specimens();
    ASSERT_EQ(all.size(), 4u) << "lines.json not found or incomplete in " << kSpecimens;
    auto recognizer = makeTesseractRecognizerWith(settings);
    std::vector<std::string> wrong;
    int total = 0;
    for (const auto& specimen : all) {
        const Image picture = Image::fromFile((kSpecimens / specimen.file).string());
        ASSERT_FALSE(picture.empty()) << specimen.file;
        for (std::size_t i = 0; i < specimen.lines.size(); ++i) {
            // The crop grows by this many pixels on each side: a box at x 50, 300 wide, with 4 px
            // becomes x 46, 308 wide.
            for (const double paper : {0.0, 2.0, 4.0}) {
                const Rect box = specimen.lines[i].box;
                const auto blocks = recognizer->process(picture.crop(
                    {box.x - paper, box.y - paper, box.width + 2 * paper, box.height + 2 * paper}));
                ASSERT_TRUE(blocks.has_value()) << "the recognizer failed on " << specimen.file;
                std::string read;
                for (const auto& block : *blocks)
                    for (const auto& line : block.lines) read += withoutBlanks(line.text);
                ++total;
                if (read == specimen.lines[i].text) continue;
                const std::string where = specimen.file + " line " + std::to_string(i + 1) + " with " +
                                          std::to_string(int(paper)) + " px";
                std::cout << "  " << where << ": read \"" << read << "\"\n";
                wrong.push_back(where);
            }
        }
    }
    EXPECT_TRUE(readsWithOwnZoneModel(settings)) << "no zone model: " << mrzbb::describeZoneModel(settings);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << total
                               << " tight crops not read: " << joined(wrong);
}

class RecognizerReadRoadOnRealSpecimens : public ::testing::Test {
protected:
    // One documents folder per test process, named by its process id, is put in the environment
    // (overwriting any value) before the suite's first session.
    static void SetUpTestSuite() {
        static const fs::path documents =
            fs::temp_directory_path() / ("orvid-mrz-real-" + std::to_string(::getpid()));
        fs::create_directories(documents);
        ::setenv("ORVID_DOCUMENTS_DIR", documents.c_str(), 1);
    }

    // Each test installs recording recognizers built from the chosen settings; TearDown empties
    // the factory again so they do not reach later tests.
    void SetUp() override {
        settings_ = chosenSettings();
        mrzbb::installRecordingRecognizers(settings_);
    }
    void TearDown() override { setTextRecognizerFactory({}); }

    // What one reading of a still picture ends with: whether the side settled, its fields, the
    // reader's fields after each frame, and the last report's failure when it did not settle.
    struct Reading {
        bool settled = false;
        Fields fields;                     // the settled fields
        std::vector<Fields> readerFields;  // what the reader wrote on each frame
        std::string failure;
    };

    // Reads a still picture as `orvid read` does: offered `offers` times, or as often as the side
    // needs readings.
    Reading read(const std::string& file, const std::string& type, int offers = 0) {
        DocumentReadSession::Options options;
        options.documentType = type;
        options.activeChecks = std::vector<std::string>{};
        // Declared before the session, so the reader the factory keeps here outlives the session
        // that holds the factory.
        std::shared_ptr<IdentityOcrizer> reader;
        options.readerFactory = [&reader](const ReaderChoice& choice) {
            reader = ReaderCatalog::makeReader(choice);
            return reader;
        };
        DocumentReadSession session(options);
        const Image picture = Image::fromFile((kSpecimens / file).string());
        Reading reading;
        if (picture.empty()) {
            reading.failure = "cannot read " + file;
            return reading;
        }
        // With offers 0 the picture is offered as many times as the session's quota; the loop also
        // stops once the session has finished or stalled.
        const int times = offers > 0 ? offers : static_cast<int>(session.quota());
        for (int i = 0; i < times && !session.finished() && !session.stalled(); ++i) {
            session.offerFrame(picture);
            // The reader exists only once the session has made one, so frames offered before that
            // add no entry.
            if (reader) reading.readerFields.push_back(reader->fieldsResult->fieldsInformation);
        }
        // The failure is taken from the last report, and stays empty when the session made no
        // report.
        reading.settled = session.finished();
        if (reading.settled) reading.fields = session.result()->documentFields();
        else if (!session.reports().empty())
            reading.failure = session.reports().back().failure(session.quota());
        return reading;
    }

    RecognizerConfig::Settings settings_;
};

// Each field as key="value" after a space, in the map's key order.
std::string describe(const Fields& fields) {
    std::ostringstream out;
    for (const auto& [key, value] : fields) out << " " << key << "=\"" << value << "\"";
    return out.str();
}

TEST_F(RecognizerReadRoadOnRealSpecimens, AcceptedZonesGiveTheirFields) {
    struct Case {
        const char* file;
        const char* type;
        Fields expected;
    };
    const std::vector<Case> cases = {
        {"fra-id-card.jpg",
         "01fra",
         {{"mrz_type", "ID"},
          {"document_number", "940992310285"},
          {"cin_id", ""},
          {"first_name", "CORINNE"},
          {"last_name", "BERTHIER"},
          {"country_code", "FRA"},
          {"nationality", "FRA"},
          {"birth_date", "06.12.1965"},
          {"sex", "F"}}},
        {"est-passport.jpg",
         "03est",
         {{"mrz_type", "P"},
          {"document_number", "KB0000000"},
          {"cin_id", "47501220010"},
          {"first_name", "MARI LIIS"},
          {"last_name", "MAENNIK"},
          {"country_code", "EST"},
          {"nationality", "EST"},
          {"birth_date", "22.01.1975"},
          {"sex", "FEMALE"},
          {"validity_date", "22.05.2012"}}},
        {"uto-passport-td3.jpg",
         "03uto",
         {{"mrz_type", "P"},
          {"document_number", "L898902C3"},
          {"cin_id", "ZE184226B"},
          {"first_name", "ANNA MARIA"},
          {"last_name", "ERIKSSON"},
          {"country_code", "UTO"},
          {"nationality", "UTO"},
          {"birth_date", "12.08.1974"},
          {"sex", "FEMALE"},
          {"validity_date", "15.04.2012"}}},
    };
    std::vector<std::string> wrong;
    for (const auto& c : cases) {
        const Reading reading = read(c.file, c.type);
        std::string problem;
        // An unsettled side is described by its failure and, when the reader wrote anything, by
        // its fields on the last frame.
        if (!reading.settled)
            problem =
                "not read: " + reading.failure +
                (reading.readerFields.empty() ? "" : "; last frame:" + describe(reading.readerFields.back()));
        else if (reading.fields != c.expected) problem = "read" + describe(reading.fields);
        std::cout << "  " << c.file << " as " << c.type << ": "
                  << (problem.empty() ? "expected fields" : problem) << "\n";
        if (!problem.empty()) wrong.push_back(std::string(c.file) + " " + problem);
    }
    EXPECT_TRUE(readsWithOwnZoneModel(settings_)) << "no zone model: " << mrzbb::describeZoneModel(settings_);
    // The count in the message matches the three cases above.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of 3 specimens not read as expected: " << joined(wrong);
}

// The travel document's zone is typed "I<": the reader parses it (its check digits hold) and
// writes its fields, but a card side wants "ID" and a residence card side "IR", so the frame
// shows no document and the side never settles.
TEST_F(RecognizerReadRoadOnRealSpecimens, AZoneTypedIRefusedByCardSides) {
    std::vector<std::string> unshown;
    for (const char* type : {"02uto", "05uto"}) {
        // Six offers bound the reading, since a refused side would otherwise take its whole quota.
        const Reading reading = read("uto-passport-td2.jpg", type, 6);
        EXPECT_FALSE(reading.settled) << type << " settled with" << describe(reading.fields);
        // Proof that the zone was read as an "I" zone: some frame's fields hold that type with the
        // specimen's document number and birth date.
        const bool zoneParsed =
            std::any_of(reading.readerFields.begin(), reading.readerFields.end(), [](const Fields& f) {
                return f.count("mrz_type") && f.at("mrz_type") == "I" && f.count("document_number") &&
                       f.at("document_number") == "D23145890" && f.count("birth_date") &&
                       f.at("birth_date") == "12.08.1974";
            });
        std::cout << "  uto-passport-td2.jpg as " << type << ": "
                  << (reading.settled ? "SETTLED"
                      : zoneParsed    ? "zone parsed and refused"
                                      : "zone not parsed")
                  << (reading.readerFields.empty() ? ""
                                                   : "; last frame:" + describe(reading.readerFields.back()))
                  << "\n";
        // A side whose zone was never parsed is listed, since its refusal could then come from a
        // misreading rather than the zone's type.
        if (!zoneParsed) unshown.push_back(type);
    }
    EXPECT_TRUE(readsWithOwnZoneModel(settings_)) << "no zone model: " << mrzbb::describeZoneModel(settings_);
    EXPECT_TRUE(unshown.empty()) << "the zone was never parsed as " << joined(unshown)
                                 << ", so its refusal shows nothing";
}

}  // namespace
}  // namespace orvid
