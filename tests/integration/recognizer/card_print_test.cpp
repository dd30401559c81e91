// Card print as cards set it, through the real recognizer (Tesseract) and the readers: an address
// over two and three lines at ordinary line spacing, a zone line printed right under the holder's picture,
// a number printed in red and the card's edge beside a name.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "CardRenderer.h"
#include "platform/image/ImageCv.h"
#include "platform/text/TesseractRecognizer.h"
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"
#include "recognition/orvOcrEngine.h"

namespace orvid {
namespace {

using testing::Picture;
using testing::PrintedText;
using Font = PrintedText::Font;

std::string describe(const OrvTextLines& lines) {
    std::string all;
    for (const auto& line : lines) all += "\n  \"" + line->value + "\"";
    return all;
}

OrvTextLines recognised(const Image& picture) {
    return orvOcrEngine(makeTesseractRecognizer()).recognizeNow(picture);
}

// The back of a Moroccan identity card, its texts 30 pixels high, the address's second line and
// the civil status below it each `pitch` font sizes under the line before.
Picture moroccanBack(double pitch) {
    constexpr double size = 30;
    const double address = 330, city = address + pitch * size, civil = city + pitch * size;
    return testing::renderPage(1100, 520,
                               {{"AB123456", Font::Sans, size, 90, 90, {}},
                                {"Valable jusqu'au", Font::Sans, 24, 380, 90, {}},
                                {"15.03.2030", Font::Sans, size, 640, 90, {}},
                                {"Fils de ABDELLAH", Font::Sans, size, 90, 190, {}},
                                {"et de FATIMA ZAHRA", Font::Sans, size, 90, 236, {}},
                                {"Adresse 12 RUE DES FLEURS HAY SALAM", Font::Sans, size, 90, address, {}},
                                {"CASABLANCA", Font::Sans, size, 90, city, {}},
                                {"Etat civil", Font::Sans, size, 90, civil, {}},
                                {"123/1985", Font::Sans, size, 260, civil, {}},
                                {"Sexe M", Font::Sans, size, 820, civil, {}}});
}

TEST(CardPrint, TheAddressesSecondLineIsJoinedAtOrdinaryLineSpacing) {
    for (const double pitch : {1.14, 1.2, 1.3}) {
        const OrvTextLines lines = recognised(moroccanBack(pitch).image);
        SOrvMarIdCardBackOcrizer reader;
        reader.buildModel();
        reader.flush();
        reader.findAnchors(lines);
        reader.inferfieldsInfo();
        EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("address").value_or("<none>"),
                  "12 RUE DES FLEURS HAY SALAM CASABLANCA")
            << "lines " << pitch << " font sizes apart:" << describe(lines);
        EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("register_civil").value_or("<none>"), "123/1985")
            << pitch;
    }
}

// An address printed over three lines, the civil status under it: all three are joined, the civil
// status is not.
TEST(CardPrint, AnAddressOfThreeLinesIsReadToItsLastLine) {
    constexpr double size = 30, pitch = 1.2 * size, address = 330;
    const Picture back =
        testing::renderPage(1100, 560,
                            {{"AB123456", Font::Sans, size, 90, 90, {}},
                             {"Valable jusqu'au", Font::Sans, 24, 380, 90, {}},
                             {"15.03.2030", Font::Sans, size, 640, 90, {}},
                             {"Fils de ABDELLAH", Font::Sans, size, 90, 190, {}},
                             {"et de FATIMA ZAHRA", Font::Sans, size, 90, 236, {}},
                             {"Adresse 12 RUE DES FLEURS", Font::Sans, size, 90, address, {}},
                             {"RESIDENCE AL WAHDA", Font::Sans, size, 90, address + pitch, {}},
                             {"20250 CASABLANCA", Font::Sans, size, 90, address + 2 * pitch, {}},
                             {"Etat civil", Font::Sans, size, 90, address + 3 * pitch, {}},
                             {"123/1985", Font::Sans, size, 260, address + 3 * pitch, {}},
                             {"Sexe M", Font::Sans, size, 820, address + 3 * pitch, {}}});
    const OrvTextLines lines = recognised(back.image);
    SOrvMarIdCardBackOcrizer reader;
    reader.buildModel();
    reader.flush();
    reader.findAnchors(lines);
    reader.inferfieldsInfo();
    EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("address").value_or("<none>"),
              "12 RUE DES FLEURS RESIDENCE AL WAHDA 20250 CASABLANCA")
        << describe(lines);
    EXPECT_EQ(reader.fieldsResult->getFieldInfoByKey("register_civil").value_or("<none>"), "123/1985");
}

const std::vector<std::string> kTd1 = {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
                                       "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};

// A TD1 card's zone, its first line's capitals touching the lower edge of the holder's picture.
Image zoneUnderAPicture(double gap) {
    constexpr double size = 34, first = 420, pitch = 1.25 * size;
    Picture page = testing::renderPage(1100, 560,
                                       {{"ERIKSSON ANNA MARIA", Font::Sans, 28, 420, 200, {}},
                                        {kTd1[0], Font::Zone, size, 90, first, {}},
                                        {kTd1[1], Font::Zone, size, 90, first + pitch, {}},
                                        {kTd1[2], Font::Zone, size, 90, first + 2 * pitch, {}}});
    cv::Mat pixels = toMat(page.image);
    const double capitalsTop = page.printed(kTd1[0]).box.minY();
    const cv::Rect photo(95, 140, 230, static_cast<int>(capitalsTop - gap) - 140);
    cv::rectangle(pixels, photo, cv::Scalar(95, 105, 120), cv::FILLED);
    cv::rectangle(pixels, cv::Rect(150, 170, 110, 130), cv::Scalar(60, 70, 85), cv::FILLED);  // the head
    return fromMat(pixels);
}

TEST(CardPrint, AZoneLineTouchingThePictureAboveIsRead) {
    auto recognizer = makeTesseractRecognizer();
    recognizer->setFocus(RecognitionFocus::zoneLines);
    for (const double gap : {1.0, 3.0}) {
        const auto blocks = recognizer->process(zoneUnderAPicture(gap));
        ASSERT_TRUE(blocks.has_value());
        std::vector<std::string> read;
        for (const auto& block : *blocks)
            for (const auto& line : block.lines) read.push_back(line.text);
        EXPECT_EQ(read, kTd1) << "a gap of " << gap << " pixels";
    }
}

TEST(CardPrint, ANumberPrintedInRedIsRead) {
    PrintedText red{"AB123456", Font::Sans, 30, 90, 120, {}};
    red.colour = 0xD8283A;
    const Picture page =
        testing::renderPage(700, 200, {red, {"Valable jusqu'au", Font::Sans, 24, 380, 120, {}}});
    // A pink card ground, as the number's light background.
    cv::Mat pixels = toMat(page.image);
    cv::Mat ground(pixels.size(), pixels.type(), cv::Scalar(214, 222, 246));
    cv::min(pixels, ground, pixels);
    const OrvTextLines lines = recognised(fromMat(pixels));
    bool found = false;
    for (const auto& line : lines) found = found || line->value == "AB123456";
    EXPECT_TRUE(found) << describe(lines);
}

TEST(CardPrint, TheCardsEdgeBeforeANameIsNoPartOfIt) {
    const Picture page = testing::renderPage(700, 200, {{"DUPONT", Font::Sans, 30, 60, 110, {}}});
    cv::Mat pixels = toMat(page.image);
    // The card's edge, a dark line 3 mm (about 20 pixels) left of the name, running past it.
    cv::rectangle(pixels, cv::Rect(38, 40, 3, 120), cv::Scalar(40, 40, 40), cv::FILLED);
    const OrvTextLines lines = recognised(fromMat(pixels));
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) EXPECT_EQ(line->value.find('|'), std::string::npos) << describe(lines);
    bool name = false;
    for (const auto& line : lines) name = name || line->value == "DUPONT";
    EXPECT_TRUE(name) << describe(lines);
}

}  // namespace
}  // namespace orvid
