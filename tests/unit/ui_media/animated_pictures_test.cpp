/*
 * Checks how UIImageGif turns GIF bytes, named resources and file URLs into an AnimatedImage. The
 * frames are built with TinyGif, and the tests read back the entry list, the total duration, the
 * entry unit and pixels of the composed canvases. Each frame is repeated in images() for its delay
 * divided by the greatest common divisor of all delays, so the entry count and duration follow
 * from the centisecond delays given to tinyGif. Failures are checked through the single line
 * written to standard error, captured with gtest's CaptureStderr.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TinyGif.h"
#include "ui/UIImageGif.h"

using orvid::AnimatedImage;
using orvid::GifImageSource;
using orvid::UIImageGif;
using orvid::test::solidFrame;
using orvid::test::TinyFrame;
using orvid::test::tinyGif;
using orvid::test::withoutFramePalette;

namespace {

// Colours are QRgb with alpha in the top byte: red, green and blue are opaque, and clear is fully
// transparent black, as a cleared canvas pixel reads.
constexpr QRgb red = 0xFFFF0000;
constexpr QRgb green = 0xFF00FF00;
constexpr QRgb blue = 0xFF0000FF;
constexpr QRgb clear = 0x00000000;

// Throws instead of dereferencing an empty optional, so a file that fails to decode ends the test
// with a message.
AnimatedImage decode(const std::vector<std::uint8_t>& bytes) {
    auto image = UIImageGif::gifImageWithData(bytes);
    if (!image) throw std::runtime_error("the GIF did not decode");
    return *image;
}

QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y); }

// The ofstream is a temporary. It is destroyed, and so closed and flushed, at the end of this
// statement, before the path is handed to a reader.
std::filesystem::path writeTemporary(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

// Delays of 100, 200 and 100 ms share a unit of 100 ms, so the three frames give 1 + 2 + 1 = 4
// entries lasting 0.4 s.
TEST(AnimatedPictures, EachFrameIsRepeatedForItsDelayInEntriesOfTheCommonUnit) {
    const auto image =
        decode(tinyGif(2, 2, {solidFrame(2, 2, 1, 10), solidFrame(2, 2, 2, 20), solidFrame(2, 2, 3, 10)}));
    ASSERT_EQ(image.images().size(), 4u);
    EXPECT_DOUBLE_EQ(image.duration(), 0.4);
    EXPECT_EQ(image.entryMilliseconds(), 100);
    const auto& entries = image.images();
    EXPECT_EQ(pixel(entries[0], 0, 0), red);
    EXPECT_EQ(pixel(entries[1], 1, 1), green);
    EXPECT_EQ(pixel(entries[3], 0, 1), blue);
    // The second frame's two entries are one picture, not two copies.
    EXPECT_EQ(entries[1].cacheKey(), entries[2].cacheKey());
    EXPECT_NE(entries[0].cacheKey(), entries[1].cacheKey());
}

TEST(AnimatedPictures, DelaysAreReadClampedAndTruncatedToWholeMilliseconds) {
    struct Case {
        std::vector<std::optional<int>> centiseconds;
        std::size_t entries;
        double duration;
    };
    // Worked for {10, 15}: 100 and 150 ms share a unit of 50 ms, giving 2 + 3 entries. For {10,
    // 201}: 100 and 2009 ms share only 1 ms, so there are 100 + 2009 = 2109 entries.
    const Case cases[] = {
        {{2}, 1, 0.1},             // below 0.1 s counts as 0.1 s
        {{0}, 1, 0.1},             // no delay given
        {{std::nullopt}, 1, 0.1},  // no graphics control block at all
        {{10, 15}, 5, 0.25},       // unit 50 ms: 2 + 3 entries
        {{201}, 1, 2.009},         // 2.01 s is 2009 ms once truncated
        {{10, 201}, 2109, 2.109},  // unit 1 ms
    };
    for (const Case& test : cases) {
        std::vector<TinyFrame> frames;
        for (const auto& delay : test.centiseconds) frames.push_back(solidFrame(1, 1, 1, delay));
        const auto image = decode(tinyGif(1, 1, frames));
        // The first delay, or -1 for a frame with no control block, names the failing case.
        EXPECT_EQ(image.images().size(), test.entries) << "first delay " << test.centiseconds[0].value_or(-1);
        EXPECT_DOUBLE_EQ(image.duration(), test.duration)
            << "first delay " << test.centiseconds[0].value_or(-1);
    }
}

// A delay of 1 cs and a missing control block both read as 0.1 s, while 37 cs is read unchanged.
// An index past the four frames also gives 0.1 s rather than failing.
TEST(AnimatedPictures, DelayForImageAtIndexNeverGoesBelowATenth) {
    const auto source = GifImageSource::create(tinyGif(
        1, 1,
        {solidFrame(1, 1, 1, 1), solidFrame(1, 1, 1, 10), solidFrame(1, 1, 1, 37), solidFrame(1, 1, 1, {})}));
    ASSERT_TRUE(source);
    EXPECT_DOUBLE_EQ(UIImageGif::delayForImageAtIndex(0, *source), 0.1);
    EXPECT_DOUBLE_EQ(UIImageGif::delayForImageAtIndex(1, *source), 0.1);
    EXPECT_DOUBLE_EQ(UIImageGif::delayForImageAtIndex(2, *source), 0.37);
    EXPECT_DOUBLE_EQ(UIImageGif::delayForImageAtIndex(3, *source), 0.1);
    EXPECT_DOUBLE_EQ(UIImageGif::delayForImageAtIndex(9, *source), 0.1);  // no such frame
}

// A 4 x 4 canvas: a red frame, a 2 x 2 blue square at (2, 2) whose top-left pixel is transparent,
// then one green pixel at (0, 0). What the last canvas shows depends on how the first two frames
// are disposed of.
TEST(AnimatedPictures, FramesAreComposedOnTheCanvasHonouringDisposal) {
    struct Case {
        const char* name;
        int firstDisposal;
        int secondDisposal;
        QRgb underSquare;  // (1, 1): red frame only
        QRgb squareHole;   // (2, 2): the square's transparent pixel
        QRgb squareSolid;  // (3, 3)
    };
    const Case cases[] = {
        {"kept", DISPOSE_DO_NOT, DISPOSE_DO_NOT, red, red, blue},
        {"unspecified keeps", DISPOSAL_UNSPECIFIED, DISPOSAL_UNSPECIFIED, red, red, blue},
        {"square cleared", DISPOSE_DO_NOT, DISPOSE_BACKGROUND, red, clear, clear},
        {"red cleared", DISPOSE_BACKGROUND, DISPOSE_DO_NOT, clear, clear, blue},
        {"square undone", DISPOSE_DO_NOT, DISPOSE_PREVIOUS, red, red, red},
    };
    for (const Case& test : cases) {
        TinyFrame first = solidFrame(4, 4, 1, 10);
        first.disposal = test.firstDisposal;
        // Left 2, top 2, size 2 x 2, indices {0, 3, 3, 3}, delay 10 cs, the case's disposal, and
        // palette index 0 as transparent. So (2, 2) is see-through and the other three pixels are
        // blue.
        TinyFrame square{2, 2, 2, 2, {0, 3, 3, 3}, 10, test.secondDisposal, 0};
        // No disposal or transparency is given, so the dot covers only (0, 0). The rest of the
        // last canvas is whatever the first two frames left.
        TinyFrame dot{0, 0, 1, 1, {2}, 10};
        const auto image = decode(tinyGif(4, 4, {first, square, dot}));
        ASSERT_EQ(image.images().size(), 3u) << test.name;
        const QImage& last = image.images()[2];
        EXPECT_EQ(pixel(last, 0, 0), green) << test.name;
        EXPECT_EQ(pixel(last, 1, 1), test.underSquare) << test.name;
        EXPECT_EQ(pixel(last, 2, 2), test.squareHole) << test.name;
        EXPECT_EQ(pixel(last, 3, 3), test.squareSolid) << test.name;
        // Each entry is the canvas as it was shown: the square's frame still shows it.
        EXPECT_EQ(pixel(image.images()[1], 3, 3), blue) << test.name;
    }
}

TEST(AnimatedPictures, AFrameThatCannotBeDrawnLeavesItsDelayOutToo) {
    // No global palette: the middle frame has no colours to be drawn with.
    TinyFrame first = solidFrame(1, 1, 1, 10);
    first.ownPalette = true;
    TinyFrame colourless = solidFrame(1, 1, 2, 20);
    colourless.ownPalette = true;
    TinyFrame last = solidFrame(1, 1, 3, 30);
    last.ownPalette = true;
    // Only frame 1's palette is taken out; frames 0 and 2 keep theirs.
    const auto image = decode(withoutFramePalette(tinyGif(1, 1, {first, colourless, last}, false), 1));
    // Once the 200 ms frame is dropped, delays of 100 and 300 ms remain: unit 100 ms, 1 + 3
    // entries, 0.4 s.
    ASSERT_EQ(image.images().size(), 4u);  // 100 ms of red, 300 ms of blue
    EXPECT_DOUBLE_EQ(image.duration(), 0.4);
    EXPECT_EQ(pixel(image.images()[0], 0, 0), red);
    EXPECT_EQ(pixel(image.images()[1], 0, 0), blue);
}

// Empty input, a bare header and non-GIF text must each give no image and exactly the line "image
// doesn't exist".
TEST(AnimatedPictures, BytesThatAreNoPictureGiveNoneAndOneConsoleLine) {
    const std::vector<std::uint8_t> cases[] = {
        {},
        {'G', 'I', 'F', '8', '9', 'a'},
        {'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f'},
    };
    for (const auto& bytes : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(UIImageGif::gifImageWithData(bytes));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "image doesn't exist\n");
    }
    // A well-formed file without a single frame has nothing to play.
    EXPECT_FALSE(UIImageGif::gifImageWithData(tinyGif(2, 2, {})));
}

// The message must quote the name and end in a single newline, so one failure never writes two
// lines.
TEST(AnimatedPictures, AMissingResourceGivesNoneAndOneLineNamingIt) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(UIImageGif::gifImageWithName("no_such_move"));
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("\"no_such_move\""), std::string::npos) << output;
    EXPECT_NE(output.find("does not exist"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST(AnimatedPictures, UrlsNameLocalFilesOnly) {
    const auto path = writeTemporary("orvid-ui-media-url.gif", tinyGif(1, 1, {solidFrame(1, 1, 2, 20)}));
    for (const std::string& url : {path.string(), "file://" + path.string()}) {
        const auto image = UIImageGif::gifImageWithURL(url);
        ASSERT_TRUE(image) << url;
        EXPECT_DOUBLE_EQ(image->duration(), 0.2);
    }
    for (const std::string& url : {std::string("https://example.com/blink.gif"), std::string(""),
                                   (path.parent_path() / "orvid-ui-media-missing.gif").string()}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(UIImageGif::gifImageWithURL(url)) << url;
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find("\"" + url + "\""), std::string::npos) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
    std::filesystem::remove(path);
}

// An empty list gives 1, so dividing by its result never divides by zero. In gcdForPair a missing
// value yields the other one, and two missing values yield 0.
TEST(AnimatedPictures, GreatestCommonDivisors) {
    EXPECT_EQ(UIImageGif::gcdForArray({}), 1);
    EXPECT_EQ(UIImageGif::gcdForArray({100}), 100);
    EXPECT_EQ(UIImageGif::gcdForArray({300, 200}), 100);
    EXPECT_EQ(UIImageGif::gcdForArray({100, 150, 200}), 50);
    EXPECT_EQ(UIImageGif::gcdForArray({100, 2009}), 1);
    EXPECT_EQ(UIImageGif::gcdForPair(std::nullopt, 30), 30);
    EXPECT_EQ(UIImageGif::gcdForPair(30, std::nullopt), 30);
    EXPECT_EQ(UIImageGif::gcdForPair(std::nullopt, std::nullopt), 0);
    EXPECT_EQ(UIImageGif::gcdForPair(200, 300), 100);  // the smaller first is swapped
    EXPECT_EQ(UIImageGif::gcdForPair(0, 40), 40);      // a zero does not divide by zero
}
