#include <gtest/gtest.h>

#include <string>

#include "ui/UIColor.h"

using orvid::UIColor;

namespace {
struct HexCase {
    std::string text;
    int red, green, blue;
};

const HexCase kHexCases[] = {
    {"#CD5C5C", 205, 92, 92},
    {"CD5C5C", 205, 92, 92},
    {"  #cd5c5c\n", 205, 92, 92},
    {"# CD5C5C", 205, 92, 92},                     // a blank between "#" and the digits is skipped
    {"\xC2\xA0#CD5C5C\xE2\x80\xA8", 205, 92, 92},  // Unicode blanks count too
    {"\t#\xE3\x80\x80"
     "CD5C5C",
     205, 92, 92},                  // ideographic space after the "#"
    {"#FFF", 0, 15, 255},           // no short form
    {"#80FF0000", 255, 0, 0},       // the top byte is not alpha
    {"#123456789", 255, 255, 255},  // more than 32 bits saturates
    {"#0000000000AB", 0, 0, 171},   // leading zeros do not overflow
    {"0x00FF00", 0, 255, 0},
    {"#0X0000FF", 0, 0, 255},
    {"#CD5C5CZZ", 205, 92, 92},  // reading stops at the first non-digit
    {"", 0, 0, 0},
    {"#", 0, 0, 0},
    {"##CD5C5C", 0, 0, 0},
    {"red", 0, 0, 0},
    {"0x", 0, 0, 0},
    {"0xZZ", 0, 0, 0},
    {"blue", 0, 0, 11},  // the number 0xB
};
}  // namespace

TEST(UIColor, HexTextTable) {
    for (const auto& c : kHexCases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        const UIColor color(c.text);
        EXPECT_DOUBLE_EQ(color.red(), c.red / 255.0);
        EXPECT_DOUBLE_EQ(color.green(), c.green / 255.0);
        EXPECT_DOUBLE_EQ(color.blue(), c.blue / 255.0);
        EXPECT_EQ(color.alpha(), 1.0);
    }
}

TEST(UIColor, AlphaIsPassedThroughWhateverTheText) {
    EXPECT_EQ(UIColor("#CD5C5C", 0.3).alpha(), 0.3);
    EXPECT_EQ(UIColor("nothing", 0.3).alpha(), 0.3);
    EXPECT_EQ(UIColor("#80FF0000", 1.7).alpha(), 1.7);  // not clamped here
    EXPECT_EQ(UIColor("#CD5C5C").withAlphaComponent(0.4).toHexString(), "#cd5c5c");
}

TEST(UIColor, HexStringRoundTripsEveryByte) {
    EXPECT_EQ(UIColor("#CD5C5C").toHexString(), "#cd5c5c");
    EXPECT_EQ(UIColor("").toHexString(), "#000000");
    for (int byte = 0; byte < 256; ++byte) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", byte, 255 - byte, byte);
        ASSERT_EQ(UIColor(text).toHexString(), text);
    }
}

TEST(UIColor, QColorAndRandom) {
    const QColor q = UIColor("#CD5C5C", 0.3).toQColor();
    EXPECT_EQ(q.red(), 205);
    EXPECT_EQ(q.green(), 92);
    EXPECT_EQ(q.blue(), 92);
    EXPECT_NEAR(q.alphaF(), 0.3, 1e-4);  // QColor keeps 16 bits a component
    EXPECT_EQ(UIColor::random(), UIColor(0, 0, 0, 1));
}
