#include <gtest/gtest.h>

#include "platform/text/ZoneLineCut.h"

namespace orvid::tesseract_layout {
namespace {

WordLine line(double x, double y, double width, double height) { return {{x, y, width, height}, {}, 0}; }

// A TD1 zone of three lines 20 high at a pitch of 32, 500 long (25 heights), under a name line.
std::vector<WordLine> zoneWithFirstLine(WordLine first) {
    return {line(40, 300, 200, 24), first, line(40, 532, 500, 20), line(40, 564, 500, 20)};
}

TEST(ZoneLineCut, AZoneLineJoinedWithThePictureAboveIsCutToItsLowestLine) {
    // The picture's lower edge, 30 high, joined with the first line: one line 50 high.
    const auto lines = withJoinedZoneLinesCut(zoneWithFirstLine(line(40, 450, 500, 50)));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_DOUBLE_EQ(lines[1].box.maxY(), 500);
    EXPECT_DOUBLE_EQ(lines[1].box.height, 23);  // the zone lines' height, a little more
    EXPECT_DOUBLE_EQ(lines[1].box.width, 500);
    EXPECT_EQ(lines[2].box, (Rect{40, 532, 500, 20}));  // the others stay
    EXPECT_EQ(lines[0].box, (Rect{40, 300, 200, 24}));
}

TEST(ZoneLineCut, APassportsJoinedLineIsCutThoughLongForItsHeight) {
    // Lines of 44 characters, 20 high and 800 long: joined with the picture, still 16 heights long.
    const std::vector<WordLine> lines = {line(40, 452, 800, 50), line(40, 532, 800, 20)};
    const std::vector<WordLine> td3 = {line(40, 330, 800, 50), line(40, 500, 800, 20),
                                       line(40, 532, 800, 20)};
    EXPECT_EQ(withJoinedZoneLinesCut(lines)[0].box, lines[0].box);  // one zone line measures nothing
    EXPECT_EQ(withJoinedZoneLinesCut(td3)[0].box, td3[0].box);      // far above the zone
    const std::vector<WordLine> joined = {line(40, 440, 800, 50), line(40, 522, 800, 20),
                                          line(40, 554, 800, 20)};
    EXPECT_EQ(withJoinedZoneLinesCut(joined)[0].box, (Rect{40, 467, 800, 23}));
}

TEST(ZoneLineCut, OnlyATallLongLineRightAboveTheZoneIsCut) {
    struct Case {
        const char* name;
        WordLine first;
    };
    const Case cases[] = {
        {"an ordinary first line", line(40, 500, 500, 20)},
        {"a short tall line (the picture alone)", line(40, 380, 200, 120)},
        {"a tall long line far above the zone", line(40, 380, 500, 50)},
        {"a line five zone lines tall", line(40, 400, 500, 100)},
    };
    for (const auto& c : cases) {
        const auto lines = withJoinedZoneLinesCut(zoneWithFirstLine(c.first));
        EXPECT_EQ(lines[1].box, c.first.box) << c.name;
    }
}

TEST(ZoneLineCut, AWidelySpacedZonesLineJoinedWithAPicturesLowerEdgeIsCut) {
    // Zone lines 27 high at a pitch of 56, under a card's small print (lines 12 to 14 high, long for
    // their height but less than half a zone line long); the picture's edge adds 14 to the first.
    const std::vector<WordLine> card = {line(82, 73, 326, 12),   line(246, 116, 305, 14),
                                        line(246, 149, 155, 14), line(57, 338, 769, 41),
                                        line(54, 404, 771, 28),  line(56, 460, 770, 26)};
    const auto lines = withJoinedZoneLinesCut(card);
    EXPECT_DOUBLE_EQ(lines[3].box.maxY(), 379);
    EXPECT_NEAR(lines[3].box.height, 1.15 * 27, 1.2);  // the middle of 26 and 28
    for (std::size_t i : {0, 1, 2, 4, 5}) EXPECT_EQ(lines[i].box, card[i].box) << i;
}

TEST(ZoneLineCut, ALeaningJoinedLineKeepsItsSlantedInk) {
    // Leaning by 0.05 rad, a line 800 long spans 40 more pixels upright than it is tall: the cut keeps them.
    const double angle = 0.05;
    const std::vector<WordLine> lines = {
        {{40, 400, 800, 90}, {}, angle}, {{40, 522, 800, 60}, {}, angle}, {{40, 554, 800, 60}, {}, angle}};
    const auto cut = withJoinedZoneLinesCut(lines);
    const double zoneHeight = leaningLineBox(lines[1].box, angle).height;
    EXPECT_NEAR(leaningLineBox(cut[0].box, angle).height, 1.15 * zoneHeight, 1.0);
    EXPECT_DOUBLE_EQ(cut[0].box.maxY(), 490);
}

TEST(ZoneLineCut, NothingIsCutWithoutTwoZoneLinesToMeasureBy) {
    const std::vector<WordLine> lines = {line(40, 450, 500, 50), line(40, 532, 500, 20)};
    EXPECT_EQ(withJoinedZoneLinesCut(lines)[0].box, lines[0].box);
    EXPECT_TRUE(withJoinedZoneLinesCut({}).empty());
}

// Ink per row of a strip: runs of rows with the given ink, top first.
std::vector<double> profile(std::initializer_list<std::pair<int, double>> runs) {
    std::vector<double> rows;
    for (const auto& [count, ink] : runs) rows.insert(rows.end(), count, ink);
    return rows;
}

TEST(ZoneLineOwnRows, PrintBeyondAGapIsLeftOutAndTheLinesOwnFaintRowsKept) {
    // The band is rows 20 to 40 (ink 200); the crop reaches ten rows beyond it on each side.
    struct Case {
        const char* name;
        std::vector<double> rowInk;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"plain paper around the line", profile({{20, 0}, {20, 200}, {20, 0}}), {10, 50}},
        {"a picture's edge above a one-row gap",
         profile({{14, 80}, {1, 15}, {5, 30}, {20, 200}, {20, 0}}),
         {15, 50}},
        {"a signature below, after the line's blurred tail",
         profile({{20, 0}, {20, 200}, {3, 30}, {2, 5}, {15, 90}}),
         {10, 43}},
        {"the line's blurred tail with nothing beyond",
         profile({{20, 0}, {20, 200}, {3, 30}, {2, 5}, {15, 10}}),
         {10, 50}},
        {"print above without a gap (joined in blur): kept",
         profile({{20, 80}, {20, 200}, {20, 0}}),
         {10, 50}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoneLineOwnRows(c.rowInk, {20, 40}, {10, 50}), c.expected) << c.name;
}

TEST(ZoneLineOwnRows, AnEmptyBandOrCropChangesNothing) {
    const std::vector<double> rows(60, 0.0);
    EXPECT_EQ(zoneLineOwnRows(rows, {20, 40}, {10, 50}), (std::pair{10, 50}));
    EXPECT_EQ(zoneLineOwnRows(profile({{60, 100}}), {30, 30}, {10, 50}), (std::pair{10, 50}));
    EXPECT_EQ(zoneLineOwnRows({}, {20, 40}, {10, 50}), (std::pair{10, 50}));
}

}  // namespace
}  // namespace orvid::tesseract_layout
