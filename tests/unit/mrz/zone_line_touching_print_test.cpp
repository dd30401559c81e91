// A picture printed over a zone line, its lower edge touching the characters or a few pixels
// above them, is painted out of the line's cut; the characters keep every row of their own.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/text/ZoneLineTouchingPrint.h"

namespace orvid {
namespace {

constexpr uchar kPaper = 230, kInk = 20;
constexpr double kThreshold = 128;
constexpr int kHeight = 28;                                 // the line's height
constexpr int kRows = 2 * kHeight + 2 * kHeight / 2 + 8;    // room above and below, as a cut has
constexpr int kPitch = 22, kCharacters = 30, kStart = 40;
constexpr int kCapitalsTop = kRows / 2 - kHeight / 2;

// A zone line of boxed characters ("0"s) across the strip's middle; fillers stand lower than
// capitals. `fillersFrom` is the first character printed as a filler.
cv::Mat zoneLine(int fillersFrom = kCharacters) {
    cv::Mat strip(kRows, kStart * 2 + kPitch * kCharacters, CV_8UC1, cv::Scalar(kPaper));
    for (int character = 0; character < kCharacters; ++character) {
        const int x = kStart + character * kPitch;
        const int top = character < fillersFrom ? kCapitalsTop : kCapitalsTop + 4;
        const int bottom = character < fillersFrom ? kCapitalsTop + kHeight : kCapitalsTop + kHeight - 4;
        strip(cv::Range(top, bottom), cv::Range(x, x + 15)).setTo(kInk);
        strip(cv::Range(top + 3, bottom - 3), cv::Range(x + 3, x + 12)).setTo(kPaper);
    }
    return strip;
}

// A dark picture over columns [left, right), its lower edge `gap` rows above the capitals.
void pictureOver(cv::Mat& strip, int left, int right, int gap) {
    strip(cv::Range(0, kCapitalsTop - gap), cv::Range(left, right)).setTo(kInk + 15);
}

int inkAbove(const cv::Mat& strip, int row, int left, int right) {
    cv::Mat area = strip(cv::Range(0, row), cv::Range(left, right));
    return cv::countNonZero(area < kThreshold);
}

bool sameRowsFrom(const cv::Mat& a, const cv::Mat& b, int row) {
    return cv::countNonZero(a.rowRange(row, a.rows) != b.rowRange(row, b.rows)) == 0;
}

TEST(ZoneLineTouchingPrint, APictureTouchingTheLineOrAFewPixelsAboveItIsPaintedOut) {
    struct Case {
        const char* what;
        int left, right, gap;
    };
    const Case cases[] = {
        {"over the first characters, touching", 80, 210, 0},
        {"over the first characters, a pixel off", 80, 210, 1},
        {"reaching past the line's start, touching", 0, 200, 0},
        {"reaching past the line's start, three pixels off", 0, 200, 3},
        {"wide, two pixels off", 30, 300, 2},
    };
    for (const Case& c : cases) {
        const cv::Mat line = zoneLine();
        cv::Mat strip = line.clone();
        pictureOver(strip, c.left, c.right, c.gap);
        clearPrintStandingOnZoneLine(strip, kThreshold, kHeight);
        EXPECT_EQ(inkAbove(strip, kCapitalsTop, 0, strip.cols), 0) << c.what;
        EXPECT_TRUE(sameRowsFrom(strip, line, kCapitalsTop)) << c.what << ": the characters lost ink";
    }
}

TEST(ZoneLineTouchingPrint, CapitalsUnderThePictureKeepTheirTopWhenOnlyFillersStandBesideIt) {
    // A card zone's first line: the number under the picture, fillers after it.
    const cv::Mat line = zoneLine(12);
    cv::Mat strip = line.clone();
    pictureOver(strip, 60, 300, 0);
    clearPrintStandingOnZoneLine(strip, kThreshold, kHeight);
    EXPECT_EQ(inkAbove(strip, kCapitalsTop, 0, strip.cols), 0);
    EXPECT_TRUE(sameRowsFrom(strip, line, kCapitalsTop));
}

TEST(ZoneLineTouchingPrint, AStripWithoutPrintAboveTheLineOrWithALongRunInsideItIsLeftAsItIs) {
    const cv::Mat line = zoneLine();
    cv::Mat plain = line.clone();
    clearPrintStandingOnZoneLine(plain, kThreshold, kHeight);
    EXPECT_EQ(cv::countNonZero(plain != line), 0);

    // Characters run together by blur along their upper part: a long run, but the line's own.
    cv::Mat blurred = line.clone();
    blurred(cv::Range(kCapitalsTop + 5, kCapitalsTop + 8), cv::Range(kStart, kStart + 10 * kPitch)).setTo(kInk);
    const cv::Mat before = blurred.clone();
    clearPrintStandingOnZoneLine(blurred, kThreshold, kHeight);
    EXPECT_EQ(cv::countNonZero(blurred != before), 0);

    // A picture as wide as the whole line leaves no column to find the line's top by.
    cv::Mat covered = line.clone();
    pictureOver(covered, 0, covered.cols, 0);
    const cv::Mat coveredBefore = covered.clone();
    clearPrintStandingOnZoneLine(covered, kThreshold, kHeight);
    EXPECT_EQ(cv::countNonZero(covered != coveredBefore), 0);
}

}  // namespace
}  // namespace orvid
