/*
 * Checks the reader base pieces: FieldsInformation as a map from key to value, and
 * IdentityOcrizer's date checks, flush, do-nothing recognition and crop. The crop cases build an
 * image whose pixels record their own coordinates, so the first two bytes of a crop name the
 * column and row it starts at. The flush test fills both the per-frame state and the fixed
 * settings, then checks that only the per-frame state was reset.
 */
#include <gtest/gtest.h>

#include <set>

#include "PipelineTestSupport.h"
#include "orvid/FieldsInformation.h"
#include "recognition/IdentityOcrizer.h"
#include "recognition/OrvTextLine.h"

namespace orvid::reader_base_test {
namespace {

TEST(FieldsInformation, KeysHoldOneValueEachEmptyValuesIncluded) {
    FieldsInformation fields;
    EXPECT_TRUE(fields.getFieldsName().empty());
    fields.addFieldInfo("cin_id", "AB1");
    fields.addFieldInfo("cin_id", "AB2");
    fields.addFieldInfo("address", "");
    // A second value for cin_id replaces the first instead of adding a key, so three calls leave
    // two keys.
    EXPECT_EQ(fields.getFieldsSize(), 2);
    EXPECT_EQ(fields.getFieldInfoByKey("cin_id"), "AB2");
    EXPECT_EQ(fields.getFieldInfoByKey("address"), "");  // present, empty
    EXPECT_EQ(fields.getFieldInfoByKey("missing"), std::nullopt);
    // The empty key is not found until it has been added.
    EXPECT_EQ(fields.getFieldInfoByKey(""), std::nullopt);
    // Once added, the empty string is an ordinary key, which makes three distinct names.
    fields.addFieldInfo("", "blank key");
    EXPECT_EQ(fields.getFieldInfoByKey(""), "blank key");
    const auto names = fields.getFieldsName();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);

    // A default text line has an empty value and zero bounds.
    OrvTextLine line;
    EXPECT_EQ(line.value, "");
    EXPECT_TRUE(line.bounds.isZero());
}

TEST(IdentityOcrizer, DatesAreDayMonthYearOnTheGregorianCalendar) {
    IdentityOcrizer reader;
    struct Case {
        const char* text;
        std::optional<std::string> dotted;
    };
    // The text must be exactly eight digits in day, month, year order; anything else, including
    // dots or spaces, gives no date. 29 February is accepted in 2020, a leap year, and refused in
    // 2021.
    const Case cases[] = {
        {"01022020", "01.02.2020"},   {"29022020", "29.02.2020"},                             // leap year
        {"31122099", "31.12.2099"},   {"31022020", std::nullopt},                             // no such day
        {"29022021", std::nullopt},   {"01132020", std::nullopt},                             // month 13
        {"00012020", std::nullopt},   {"", std::nullopt},         {"1022020", std::nullopt},  // seven digits
        {"010220201", std::nullopt},                                                          // nine
        {"01.02.2020", std::nullopt},  // already written with dots
        {"0102202O", std::nullopt},    // a letter O
        {" 01022020", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.valideDateString(c.text), c.dotted) << "'" << c.text << "'";
        // isValideDate agrees with whether valideDateString gives a value.
        EXPECT_EQ(reader.isValideDate(c.text), c.dotted.has_value()) << "'" << c.text << "'";
    }
}

TEST(IdentityOcrizer, FlushGivesANewMapAndKeepsTheReadersConstants) {
    IdentityOcrizer reader;
    reader.estimationThreshold = 5;
    reader.fieldsCount = 8;
    reader.faceNotIn = true;
    // The old result pointer is kept to show that flush swaps in a new map instead of clearing the
    // one that others may hold.
    const FieldsInformationPtr before = reader.fieldsResult;
    before->addFieldInfo("cin_id", "AB1");
    reader.valideLines.push_back(std::make_shared<OrvTextLine>("x", Rect{1, 2, 3, 4}));
    reader.iKeysRect["k"] = Rect{1, 1, 1, 1};
    reader.processCheck = 3;
    reader.drawingRect.push_back(Rect{1, 1, 1, 1});
    reader.docRect = Rect{1, 2, 3, 4};
    const auto engine = reader.ocrEngine;

    reader.flush();
    EXPECT_NE(reader.fieldsResult, before);
    EXPECT_EQ(reader.fieldsResult->getFieldsSize(), 0);
    // The previous map keeps its value, so a caller holding it still sees the last frame's fields.
    EXPECT_EQ(before->getFieldInfoByKey("cin_id"), "AB1");
    EXPECT_TRUE(reader.valideLines.empty());
    EXPECT_TRUE(reader.iKeysRect.empty());
    EXPECT_EQ(reader.processCheck, 0);
    EXPECT_TRUE(reader.drawingRect.empty());
    EXPECT_TRUE(reader.docRect.isZero());
    // The threshold, the count, the face flag and the recognition engine are settings that survive
    // flush.
    EXPECT_EQ(reader.estimationThreshold, 5);
    EXPECT_EQ(reader.fieldsCount, 8);
    EXPECT_TRUE(reader.faceNotIn);
    EXPECT_EQ(reader.ocrEngine, engine);
}

TEST(IdentityOcrizer, BaseReaderCompletesAtOnceWithNothingFound) {
    IdentityOcrizer reader;
    int calls = 0, signs = -1;
    reader.recognizeImage(testing::blankImage(), [&](int found) {
        ++calls;
        signs = found;
    });
    // The callback has already run once, with zero, by the time recognizeImage returns.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signs, 0);
    reader.processCheck = 4;
    // inferfieldsInfo finds nothing and resets processCheck to zero.
    EXPECT_EQ(reader.inferfieldsInfo(), 0);
    EXPECT_EQ(reader.processCheck, 0);
}

// An image whose pixel (x, y) holds x in its first channel and y in its second.
Image coordinateImage(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Pixels are three bytes each, with rows stored one after another.
            auto* p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
            // Values wrap at 256, so the checks compare against coordinates modulo 256.
            p[0] = static_cast<std::uint8_t>(x % 256);
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = 0;
        }
    return Image(width, height, 3, std::move(pixels));
}

TEST(IdentityOcrizer, CropCutsTheDocumentRectangleWidenedToWholePixels) {
    const Image frame = coordinateImage(640, 480);
    IdentityOcrizer reader;
    struct Case {
        Rect docRect;
        int width, height, left, top;
    };
    // The rectangle is widened outward to whole pixels: 10.4 to 110.4 becomes columns 10 to 111,
    // 101 wide, and 20.6 to 70.6 becomes rows 20 to 71, 51 high. 600 to 700 is cut at the image
    // width of 640, giving 40, and 450 to 550 is cut at 480, giving 30. A negative size is
    // measured back from x and y, so 110.4 - 100 gives the first case's corners.
    const Case cases[] = {
        {{10.4, 20.6, 100, 50}, 101, 51, 10, 20},
        {{600, 450, 100, 100}, 40, 30, 600, 450},     // reaches beyond the image: clipped
        {{-20, -10, 50, 40}, 30, 30, 0, 0},           // starts before it
        {{110.4, 70.6, -100, -50}, 101, 51, 10, 20},  // negative size: the same corners
    };
    for (const Case& c : cases) {
        reader.docRect = c.docRect;
        const Image crop = reader.crop(frame);
        ASSERT_EQ(crop.width(), c.width);
        ASSERT_EQ(crop.height(), c.height);
        // The first pixel's two channels give the crop's left column and top row.
        EXPECT_EQ(crop.data()[0], c.left % 256);
        EXPECT_EQ(crop.data()[1], c.top % 256);
    }
    // No pixel in common (the zero rectangle left by flush, a rectangle off the image) or no
    // pixels at all: an empty image, never a failure.
    for (const Rect& outside : {Rect{}, Rect{700, 10, 20, 20}}) {
        reader.docRect = outside;
        EXPECT_TRUE(reader.crop(frame).empty());
    }
    reader.docRect = Rect{0, 0, 10, 10};
    // An image with no pixels also gives an empty crop.
    EXPECT_TRUE(reader.crop(Image()).empty());
}

}  // namespace
}  // namespace orvid::reader_base_test
