// A TD1 zone printed under a card's small print and touching the holder's photo, read through the
// real recognizer: the small lines are long for their height, and must not be taken for the zone
// when the zone's first line, joined with the photo's edge, is cut free; a dark picture touching
// the first line leaves no trace in its reading.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "../../integration/recognizer/CardRenderer.h"
#include "platform/image/ImageCv.h"
#include "platform/text/TesseractRecognizer.h"

namespace orvid {
namespace {

using testing::Picture;
using testing::PrintedText;
using Font = PrintedText::Font;

const std::vector<std::string> kTd1 = {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
                                       "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};

// Small print above (lines about 10 pixels high and 30 times as long), the zone's lines set
// about two line heights apart, the picture's lower edge `gap` pixels above the first one.
Image zoneUnderSmallPrintAndAPicture(double gap) {
    constexpr double size = 34, first = 420, pitch = 1.65 * size;
    Picture page = testing::renderPage(
        1100, 620,
        {{"CARTE D'IDENTITE / IDENTITEITSKAART / IDENTITY CARD", Font::Sans, 14, 90, 60, {}},
         {"LIEU DE NAISSANCE UPPSALA / DATE 12.08.1974 / SEXE F", Font::Sans, 14, 400, 150, {}},
         {"EMIS LE 15.04.2012 PAR LA COMMUNE DE UPPSALA", Font::Sans, 14, 400, 190, {}},
         {kTd1[0], Font::Zone, size, 90, first, {}},
         {kTd1[1], Font::Zone, size, 90, first + pitch, {}},
         {kTd1[2], Font::Zone, size, 90, first + 2 * pitch, {}}});
    cv::Mat pixels = toMat(page.image);
    const double capitalsTop = page.printed(kTd1[0]).box.minY();
    // The holder's photo in a grey frame, over the zone's first characters.
    const cv::Rect photo(130, 220, 150, static_cast<int>(capitalsTop - gap) - 220);
    cv::Mat face = cv::imread(std::string(ORVID_SOURCE_DIR) + "/data/faces/astronaut.png", cv::IMREAD_COLOR);
    if (pixels.channels() == 4) cv::cvtColor(face, face, cv::COLOR_BGR2BGRA);
    cv::resize(face, face, photo.size());
    face.copyTo(pixels(photo));
    cv::rectangle(pixels, photo, cv::Scalar(90, 90, 90, 255), 2);
    return fromMat(pixels);
}

// A residence card's back from the zone sample set: a dark picture without a frame stands on the
// zone's first line over its document number, no blank row between them. Read as the zone reader
// reads a frame (its lower half), the picture's edge closed the tops of "F", "4" and "U" ("PRZ0").
TEST(ZoneUnderPrint, AZoneLineTouchingADarkPictureIsRead) {
    const std::string page =
        std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/mrz/set/td1-fra-residence-picture/clean.jpg";
    const cv::Mat card = cv::imread(page, cv::IMREAD_COLOR);
    ASSERT_FALSE(card.empty()) << page;
    const cv::Mat lowerHalf = card.rowRange(card.rows / 2, card.rows).clone();
    auto recognizer = makeTesseractRecognizer();
    recognizer->setFocus(RecognitionFocus::zoneLines);
    const auto blocks = recognizer->process(fromMat(lowerHalf));
    ASSERT_TRUE(blocks.has_value());
    std::vector<std::string> read;
    for (const auto& block : *blocks)
        for (const auto& line : block.lines) read.push_back(line.text);
    const std::vector<std::string> zone = {"IRFRAFR4U6184298907156324<<<<<", "8907080M2910024MAR<<<<<<<<<<<7",
                                           "BENNANI<<YOUSSEF<<<<<<<<<<<<<<"};
    EXPECT_EQ(read, zone);
}

TEST(ZoneUnderPrint, AZoneLineTouchingThePictureUnderSmallPrintIsRead) {
    auto recognizer = makeTesseractRecognizer();
    recognizer->setFocus(RecognitionFocus::zoneLines);
    for (const double gap : {1.0, 3.0, 5.0}) {
        const auto blocks = recognizer->process(zoneUnderSmallPrintAndAPicture(gap));
        ASSERT_TRUE(blocks.has_value());
        std::vector<std::string> read;
        for (const auto& block : *blocks)
            for (const auto& line : block.lines) read.push_back(line.text);
        ASSERT_EQ(read.size(), 3u) << "a gap of " << gap << " pixels";
        EXPECT_EQ(read[0], kTd1[0]) << "a gap of " << gap << " pixels";
        EXPECT_EQ(read[1], kTd1[1]);
        EXPECT_EQ(read[2], kTd1[2]);
    }
}

}  // namespace
}  // namespace orvid
