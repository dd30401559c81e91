// Reading a picture's size and wholeness from its header, and the frame limit it is held to.
#include <gtest/gtest.h>

#include <random>

#include "platform/image/FrameLimit.h"
#include "platform/image/ImageHeader.h"
#include "unit/image_input/PictureBytes.h"

namespace orvid {
namespace {

using namespace picture_bytes;
using Format = ImageHeader::Format;

// Hands the reader the vector's own buffer and length, so each case tests exactly the bytes built
// for it.
ImageHeader headerOf(const Bytes& bytes) { return ImageHeader::read(bytes.data(), bytes.size()); }

// One way of asking OpenCV to encode a picture, paired with the format the header reader must name
// for the result.
struct Encoding {
    const char* extension;
    // Encoder options as OpenCV's flag and value pairs, such as a WebP quality of 101 for
    // lossless; empty keeps the encoder's defaults.
    std::vector<int> params;
    Format format;
};

// Every format the library decodes, as OpenCV writes it (WebP both lossy and lossless).
const std::vector<Encoding> kEncodings = {
    {".png", {}, Format::png},
    {".jpg", {}, Format::jpeg},
    {".jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1}, Format::jpeg},
    {".bmp", {}, Format::bmp},
    {".tiff", {}, Format::tiff},
    {".webp", {cv::IMWRITE_WEBP_QUALITY, 80}, Format::webp},
    {".webp", {cv::IMWRITE_WEBP_QUALITY, 101}, Format::webp},
};

TEST(ImageHeader, ReadsTheSizeOfEveryFormatItDecodesAndSeesWhenOneIsCutShort) {
    // Sides of 37 and 23 are unequal, so a width and height read the wrong way round fail the
    // checks.
    const cv::Mat picture = noise(37, 23);
    for (const Encoding& encoding : kEncodings) {
        // The trace gives the extension and the number of option values, 0 or 2 here, which tells
        // the two JPEGs and the two WebPs apart.
        SCOPED_TRACE(std::string(encoding.extension) + " " + std::to_string(encoding.params.size()));
        const Bytes whole = encoded(picture, encoding.extension, encoding.params);
        // An encoder that cannot write the format gives no bytes; stopping here keeps that from
        // looking like a failure of the reader.
        ASSERT_FALSE(whole.empty());
        const ImageHeader header = headerOf(whole);
        EXPECT_EQ(header.format, encoding.format);
        EXPECT_EQ(header.width, 37);
        EXPECT_EQ(header.height, 23);
        EXPECT_EQ(header.damage, "");
        EXPECT_TRUE(header.isStillPicture());

        // The cut copy must still be named as its format, with damage saying it was cut rather
        // than calling it unknown.
        const ImageHeader cut = headerOf(firstHalf(whole));
        EXPECT_EQ(cut.format, encoding.format);
        EXPECT_EQ(cut.damage, "it is cut short");
    }
}

TEST(ImageHeader, TakesTheClaimedSizeOfCraftedHeadersWithoutTrustingMore) {
    struct Case {
        const char* name;
        Bytes bytes;
        Format format;
        std::int64_t width, height;
    };
    const std::vector<Case> cases = {
        {"PNG bomb", pngClaiming(100000, 100000), Format::png, 100000, 100000},
        {"PNG of 2^31 - 1", pngClaiming(0x7FFFFFFF, 1), Format::png, 0x7FFFFFFF, 1},
        {"JPEG bomb", jpegClaiming(65000, 65000), Format::jpeg, 65000, 65000},
        {"JPEG of height 0", jpegClaiming(640, 0), Format::jpeg, 640, 0},
        {"GIF bomb", gifClaiming(65535, 65535), Format::gif, 65535, 65535},
    };
    for (const Case& c : cases) {
        // Each claim is taken as written, even 2^31 - 1 or a height of 0, with no damage: judging
        // the size is left to frameSizeProblem, tested below.
        const ImageHeader header = headerOf(c.bytes);
        EXPECT_EQ(header.format, c.format) << c.name;
        EXPECT_EQ(header.width, c.width) << c.name;
        EXPECT_EQ(header.height, c.height) << c.name;
        EXPECT_EQ(header.damage, "") << c.name;
    }
    // A GIF header is read for its size but is not counted as a still picture, even at 10 x 10.
    EXPECT_FALSE(headerOf(gifClaiming(10, 10)).isStillPicture());
}

TEST(ImageHeader, SeesDamageAndUnknownBytes) {
    Bytes flipped = encoded(noise(64, 64), ".png");
    flipped[flipped.size() / 2] ^= 0x10;  // inside the pixel data: its checksum no longer matches
    Bytes noFrame = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9};  // a scan of no frame
    EXPECT_EQ(headerOf(flipped).damage, "it is damaged");
    EXPECT_EQ(headerOf(noFrame).damage, "it is damaged");

    // Empty bytes, text, zeros and a PNG signature cut after three bytes: none must be taken for a
    // known format.
    for (const Bytes& unknown :
         {Bytes{}, Bytes{'h', 'e', 'l', 'l', 'o'}, Bytes(64, 0), Bytes{0x89, 'P', 'N'}}) {
        const ImageHeader header = headerOf(unknown);
        EXPECT_EQ(header.format, Format::unknown);
        EXPECT_FALSE(header.isStillPicture());
    }
    // A null pointer with a nonzero length must also come back unknown.
    EXPECT_EQ(ImageHeader::read(nullptr, 100).format, Format::unknown);
}

// Every prefix and many one-byte changes of a picture of each format: the reader stays inside
// the bytes it is given (the sanitizer builds catch a read past them) and never loops forever.
TEST(ImageHeader, StaysInsideAnyPrefixOrMutationOfAPicture) {
    // A fixed seed gives the same 2000 changes for each format on every run, so a failure can be
    // repeated.
    std::mt19937 random(15);
    const cv::Mat picture = noise(24, 16);
    for (const Encoding& encoding : kEncodings) {
        const Bytes whole = encoded(picture, encoding.extension, encoding.params);
        // Lengths run from 0 to one short of the whole, so every prefix tested is cut.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            const ImageHeader header = headerOf(prefix);
            // A prefix is either too short to be recognised or must be reported as damaged;
            // reading a cut picture as whole fails here.
            EXPECT_TRUE(header.format == Format::unknown || !header.damage.empty())
                << encoding.extension << " cut at " << length;
        }
        for (int round = 0; round < 2000; ++round) {
            Bytes changed = whole;
            // Changes fall within the first 200 bytes, or the whole picture if it is shorter, so
            // they land among the bytes the header reader parses.
            const std::size_t at = random() % std::min<std::size_t>(changed.size(), 200);
            changed[at] = static_cast<std::uint8_t>(random());
            const ImageHeader header = headerOf(changed);
            // A changed byte may give any size or any damage, but a negative side must come with
            // damage.
            EXPECT_TRUE((header.width >= 0 && header.height >= 0) || !header.damage.empty());
        }
    }
}

TEST(FrameLimit, RefusesFramesOverEitherBound) {
    struct Case {
        std::int64_t width, height;
        bool taken;
    };
    const std::vector<Case> cases = {
        {1, 1, true},
        {16384, 3051, true},  // the longest side, at 49.99 megapixels
        {16385, 1, false},    // one pixel over a side
        {1, 16385, false},
        {7071, 7071, true},   // 49,999,041 pixels
        {7072, 7071, false},  // 50,006,112 pixels
        {100000, 100000, false},
        {0x7FFFFFFF, 0x7FFFFFFF, false},
        {0, 480, false},
        {640, -1, false},
    };
    for (const Case& c : cases) {
        // The problem is printed with the size, so a wrong refusal shows its own words.
        const std::string problem = frameSizeProblem(c.width, c.height);
        EXPECT_EQ(problem.empty(), c.taken) << c.width << " x " << c.height << ": " << problem;
    }
    // 30000 x 30000 breaks both bounds, and the side is the one reported.
    EXPECT_EQ(frameSizeProblem(30000, 30000),
              "30000 x 30000 pixels is larger than the 16384 pixels a side taken");
    // Each side is within 16384, so the 56,000,000 pixels give the megapixel message instead.
    EXPECT_EQ(frameSizeProblem(8000, 7000), "8000 x 7000 pixels is more than the 50 megapixels taken");
}

}  // namespace
}  // namespace orvid
