// The recognizer's second look finds the sparse layout's lines without Tesseract's paragraphs,
// whose cost grows with the square of the lines: the lines must be those the whole layout
// (AnalyseLayout) gives, box for box and slope for slope, on print and on noise.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "CardRenderer.h"
#include "platform/image/ImageCv.h"
#include "platform/text/PagePreparation.h"
#include "platform/text/RecognizerConfig.h"
#include "platform/text/TesseractEngine.h"
#include "platform/text/TesseractReading.h"

namespace orvid {
namespace {

using namespace tesseract_reading;

std::vector<std::string> described(const std::vector<layout::WordLine>& lines) {
    std::vector<std::string> all;
    for (const auto& line : lines)
        all.push_back("(" + std::to_string(line.box.x) + ", " + std::to_string(line.box.y) + ", " +
                      std::to_string(line.box.width) + ", " + std::to_string(line.box.height) + ") at " +
                      std::to_string(line.angle));
    return all;
}

TEST(RecognizerSparseLayout, LinesFoundWithoutParagraphsAreTheLayoutsOwn) {
    RecognizerConfig::shared().setupRecognizer();
    const auto settings = RecognizerConfig::shared().settings();
    TesseractEngine engine;
    ASSERT_EQ(
        engine.Init(settings.dataPath.c_str(), settings.languageList().c_str(), tesseract::OEM_LSTM_ONLY), 0);
    engine.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);

    // As the second look sees them: lighting evened, and the darkened copy.
    const cv::Mat card = flattenedLighting(greyOf(testing::renderCardFrame(960, 540).image));
    const cv::Mat filmed = flattenedLighting(cv::imread(
        std::string(ORVID_SOURCE_DIR) + "/tests/blackbox/cards/mar-id-front/clean-filmed/frame_0000.jpg",
        cv::IMREAD_GRAYSCALE));
    cv::Mat noise(320, 480, CV_8UC1);
    cv::theRNG().state = 47;
    cv::randn(noise, 150, 60);
    const std::vector<std::pair<const char*, cv::Mat>> pictures{{"card", card},
                                                                {"darkened card", darkened(card)},
                                                                {"filmed card", filmed},
                                                                {"darkened filmed card", darkened(filmed)},
                                                                {"darkened noise", darkened(noise)},
                                                                {"blank", cv::Mat(200, 300, CV_8UC1, 255)}};
    for (const auto& [name, picture] : pictures) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(picture.empty());
        setPicture(engine, picture);
        const auto whole = laidOutLines(engine);
        setPicture(engine, picture);
        const auto withoutParagraphs = textLinesOf(engine.linesWithoutParagraphs());
        EXPECT_EQ(described(withoutParagraphs), described(whole));
        if (std::string(name) != "blank") EXPECT_FALSE(whole.empty());
    }
}

}  // namespace
}  // namespace orvid
