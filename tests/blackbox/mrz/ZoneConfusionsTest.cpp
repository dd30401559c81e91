#include "ZoneConfusions.h"

#include <gtest/gtest.h>

namespace orvid::mrzbb {
namespace {

struct EditCase {
    const char* printed;
    const char* read;
    std::vector<std::string> edits;
};

TEST(ZoneConfusions, NamesEveryEditAlongTheLine) {
    const std::vector<EditCase> cases = {
        {"P<UTOERIKSSON", "P<UTOERIKSSON", {}},
        {"L898902C36UTO", "L8989O2C36UT0", {"0→O", "O→0"}},
        {"ANNA<<<<<<1", "ANNA<<<1", {"'<' dropped", "'<' dropped", "'<' dropped"}},
        {"MARTIN<<<<", "MARTINK<<<<", {"'K' added"}},
        {"", "AB", {"'A' added", "'B' added"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoneConfusions::edits(c.printed, c.read), c.edits) << c.printed << " / " << c.read;
}

TEST(ZoneConfusions, ComparesEachPrintedLineWithItsClosestReading) {
    ZoneConfusions confusions;
    // Blanks inside a reading are the recognizer's word gaps, not characters of the zone.
    confusions.addFrame({"P<UTOERIKSSON<<ANNA", "L898902C36UTO7408122"},
                        {"some label text", "L898902C36UT07408122", "P<UTO ERIKSSON<<ANNA"});
    EXPECT_EQ(confusions.linesCompared(), 2);
    EXPECT_EQ(confusions.linesExact(), 1);
    EXPECT_EQ(confusions.linesMissed(), 0);
    ASSERT_EQ(confusions.mostFrequent(5).size(), 1u);
    EXPECT_EQ(confusions.mostFrequent(5).front(), std::make_pair(std::string("O→0"), 1));

    // A frame without the zone: every printed line is missed, and nothing is counted as an edit.
    confusions.addFrame({"P<UTOERIKSSON<<ANNA"}, {"PASSPORT / PASSEPORT"});
    EXPECT_EQ(confusions.linesCompared(), 3);
    EXPECT_EQ(confusions.linesMissed(), 1);
    EXPECT_EQ(confusions.mostFrequent(5).size(), 1u);
}

}  // namespace
}  // namespace orvid::mrzbb
