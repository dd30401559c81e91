// Pictures and videos from hostile or damaged bytes: refused in one phrase before any decoding,
// with nothing on standard error and no exception, whichever entry reads them.
#include <gtest/gtest.h>

#include "platform/capture/CaptureSession.h"
#include "platform/capture/FrameSource.h"
#include "platform/image/Image.h"
#include "platform/image/ImageCv.h"
#include "platform/capture/VideoInput.h"
#include "support/TemporaryFolder.h"
#include "unit/image_input/PictureBytes.h"

namespace orvid {
namespace {

using namespace picture_bytes;
using orvid::testing::TemporaryFolder;
namespace fs = std::filesystem;

class PictureDecoding : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
    std::string file(const std::string& name, const Bytes& bytes) const {
        writeBytes(directory_ / name, bytes);
        return (directory_ / name).string();
    }

    TemporaryFolder folder_{"orvid-pictures"};
    const fs::path& directory_ = folder_.path();
};

// A JPEG whose EXIF block says its stored pixels are to be turned a quarter clockwise.
Bytes jpegTurnedAQuarter(const cv::Mat& stored) {
    Bytes jpeg = encoded(stored, ".jpg");
    const Bytes exif = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,     // APP1, length 34
                        'M',  'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,              // big-endian TIFF
                        0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,  // orientation
                        0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};             // 6: turn right
    jpeg.insert(jpeg.begin() + 2, exif.begin(), exif.end());
    return jpeg;
}

// A WebP picture whose first chunk claims more bytes than the file holds.
Bytes webpWithFirstChunkSize(std::uint32_t size) {
    Bytes webp = encoded(noise(16, 10), ".webp");
    for (int i = 0; i < 4; ++i) webp[16 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return webp;
}

TEST_F(PictureDecoding, RefusesHostileBytesWithTheReasonAndNothingOnStandardError) {
    const Bytes jpeg = encoded(noise(320, 240), ".jpg");
    const Bytes bmp = encoded(noise(64, 64), ".bmp");
    const Bytes tiff = encoded(noise(64, 64), ".tiff");
    // A lossless WebP whose header's top three bits, its version, are not 0.
    const auto webpOfVersion = [](std::uint8_t version) {
        Bytes webp = encoded(noise(64, 64), ".webp", {cv::IMWRITE_WEBP_QUALITY, 101});
        webp[24] = static_cast<std::uint8_t>((webp[24] & 0x1F) | version << 5);
        return overwritten(webp, 128, "DICM");
    };
    struct Case {
        const char* name;
        Bytes bytes;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"PNG bomb", pngClaiming(100000, 100000),
         "100000 x 100000 pixels is larger than the 16384 pixels a side taken"},
        {"JPEG bomb", jpegClaiming(65000, 65000),
         "65000 x 65000 pixels is larger than the 16384 pixels a side taken"},
        {"JPEG of height 0", jpegClaiming(640, 0), "a frame of 640 x 0 pixels has no pixels"},
        {"valid PNG over the megapixels", onePngColour(8000, 7000),
         "8000 x 7000 pixels is more than the 50 megapixels taken"},
        {"cut JPEG", firstHalf(jpeg), "it is cut short"},
        {"cut PNG", firstHalf(encoded(noise(320, 240), ".png")), "it is cut short"},
        {"WebP whose first chunk runs past its end", webpWithFirstChunkSize(0x090000FC), "it is cut short"},
        // Bytes OpenCV's own decoder of the format declines go on to decoders that look for a
        // mark further in; a DICOM reader then allocated the gigabytes its header claimed.
        {"lossless WebP of a version its decoder declines", webpOfVersion(7), "it is damaged"},
        {"BMP bearing a medical picture's mark", overwritten(bmp, 128, "DICM"),
         "it also bears the mark of a medical or map picture"},
        {"TIFF bearing an elevation map's mark", overwritten(tiff, 140, "DTED"),
         "it also bears the mark of a medical or map picture"},
        {"TIFF giving its width twice", tiffGivingItsWidthTwice(), "it is damaged"},
        // OpenCV decodes a TIFF a tile or a strip at a time, at four bytes a pixel or more.
        {"TIFF of 16 x 16 pixels in one tile of 16384 x 16384", tiffInOneTile(16384, 64),
         "its tiles of 16384 x 16384 pixels take more memory than the largest frame taken"},
        {"TIFF giving its tile's length as a signed short", tiffInOneTile(16384, 64, kTiffSignedShort),
         "it is damaged"},
        {"TIFF of four 16-bit samples a pixel in one strip of 7000 x 7000", tiffInOneStrip(7000, 7000, 16, 4),
         "its strips of 7000 x 7000 pixels take more memory than the largest frame taken"},
        {"TIFF of 10512 x 8 pixels claiming 18698 rows a strip", tiffInOneStrip(10512, 8, 8, 3, 18698),
         "its strips of 10512 x 18698 pixels take more memory than the largest frame taken"},
        {"random bytes", Bytes(4000, 0x5A), "not a PNG, JPEG, BMP, TIFF or WebP picture"},
        {"GIF", gifClaiming(10, 10), "not a PNG, JPEG, BMP, TIFF or WebP picture"},
        {"nothing", Bytes{}, "not a PNG, JPEG, BMP, TIFF or WebP picture"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        std::string fromBytes, fromFile;
        EXPECT_TRUE(Image::fromEncoded(c.bytes, &fromBytes).empty()) << c.name;
        EXPECT_TRUE(Image::fromFile(file("hostile", c.bytes), &fromFile).empty()) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(fromBytes, c.problem) << c.name;
        EXPECT_EQ(fromFile, c.problem) << c.name;
    }
}

TEST_F(PictureDecoding, ReadsValidPicturesAsBeforeWithTheirExifTurn) {
    const cv::Mat stored = noise(40, 20);
    std::string problem = "unset";
    const Image png = Image::fromEncoded(encoded(stored, ".png"), &problem);
    ASSERT_EQ(png.width(), 40);
    EXPECT_EQ(png.height(), 20);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(cv::norm(toMat(png), stored, cv::NORM_INF), 0);

    // The largest frame taken decodes.
    EXPECT_EQ(Image::fromEncoded(onePngColour(16384, 16)).width(), 16384);
    // A tile may be larger than its picture.
    const Image tiled = Image::fromEncoded(tiffInOneTile(256, 256 * 256), &problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(tiled.width(), 16);

    const std::string turned = file("turned.jpg", jpegTurnedAQuarter(stored));
    const Image fromFile = Image::fromFile(turned);
    EXPECT_EQ(fromFile.width(), 20);
    EXPECT_EQ(fromFile.height(), 40);
    const Image fromBytes = Image::fromEncoded(fileBytes(turned));
    EXPECT_EQ(fromBytes.width(), 20);
}

TEST_F(PictureDecoding, SaysWhyAFileIsNoPicture) {
    std::string problem;
    EXPECT_TRUE(Image::fromFile((directory_ / "missing.png").string(), &problem).empty());
    EXPECT_EQ(problem, "no such file");
    EXPECT_TRUE(Image::fromFile(directory_.string(), &problem).empty());
    EXPECT_EQ(problem, "it is a folder");
    EXPECT_TRUE(Image::fromFile("/dev/null", &problem).empty());
    EXPECT_EQ(problem, "not a file");
}

TEST_F(PictureDecoding, VideosAreHeldToTheLimitAndEndQuietlyWhenCut) {
    std::string problem;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(VideoInput::open(file("bomb.gif", gifClaiming(65535, 65535)), problem), nullptr);
    EXPECT_EQ(problem, "65535 x 65535 pixels is larger than the 16384 pixels a side taken");
    EXPECT_EQ(VideoInput::open(file("noise", Bytes(4000, 0x5A)), problem), nullptr);
    EXPECT_EQ(problem, "");
    // A picture is never handed to the video back end, which would decode it unchecked.
    EXPECT_EQ(VideoInput::open(file("bomb.png", pngClaiming(100000, 100000)), problem), nullptr);

    // A clip whose index comes first plays up to its cut, then ends.
    const Bytes clip = fileBytes(fs::path(ORVID_SOURCE_DIR) / "tests/data/faces/video/new_face_video-90.mp4");
    ASSERT_FALSE(clip.empty());
    auto video =
        VideoInput::open(file("cut.mp4", Bytes(clip.begin(), clip.begin() + clip.size() * 2 / 5)), problem);
    ASSERT_NE(video, nullptr);
    int frames = 0;
    while (!video->read().empty()) ++frames;
    EXPECT_GT(frames, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(PictureDecoding, AVideosFramesAreTakenUpToTheirSizeAndAFilesFramesUpToTheirCount) {
    struct Case {
        std::string name;
        std::string path;
        std::string problem;  // empty: opened
        std::int64_t frames;  // read before the end
    };
    const std::string larger = " pixels is more than the 4096 x 4096 pixels taken in a video's frame";
    const Case cases[] = {
        {"a wide screen", file("wide.gif", gifOfFrames(16000, 3000, 20)), "16000 x 3000" + larger, 0},
        {"a video of large frames", greyVideo((directory_ / "large.avi").string(), 4200, 4200),
         "4200 x 4200" + larger, 0},
        {"a 4K screen", file("4k.gif", gifOfFrames(4096, 2160, 3)), "", 3},
        {"more frames than taken", file("long.gif", gifOfFrames(64, 48, kMaxFileFrames + 500)), "",
         kMaxFileFrames},
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto video = VideoInput::open(c.path, problem);
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_EQ(video != nullptr, c.problem.empty()) << c.name;
        std::int64_t frames = 0;
        while (video && !video->read().empty()) ++frames;
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

TEST_F(PictureDecoding, ADamagedVideoPlaysWithoutTheDecodersComplaints) {
    // FFmpeg's decoder threads, not the reading one, report the damage.
    Bytes clip = fileBytes(fs::path(ORVID_SOURCE_DIR) / "data/samples/passport-mar.mp4");
    ASSERT_GT(clip.size(), 100000u);
    for (std::size_t at = 5000; at < clip.size() - 5000; at += 3001) clip[at] ^= 0xFF;
    ::testing::internal::CaptureStderr();
    std::string problem;
    auto video = VideoInput::open(file("damaged.mp4", clip), problem);
    ASSERT_NE(video, nullptr) << problem;
    int frames = 0;
    while (!video->read().empty()) ++frames;
    video.reset();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(PictureDecoding, CaptureFromFilesRefusesAPictureOverTheLimitAtSetUp) {
    const std::string bomb = file("bomb.png", pngClaiming(100000, 100000));
    CaptureSetup setup;
    EXPECT_EQ(FrameSource::open(CaptureSource::fromFiles({bomb}), CapturePreset::Photo, setup), nullptr);
    EXPECT_EQ(setup.error,
              "cannot read '" + bomb +
                  "' as a picture: 100000 x 100000 pixels is larger than the 16384 pixels a side taken");
    const std::string gif = file("bomb.gif", gifClaiming(40000, 400));
    EXPECT_EQ(FrameSource::open(CaptureSource::fromFiles({gif}), CapturePreset::Photo, setup), nullptr);
    EXPECT_EQ(
        setup.error,
        "cannot read '" + gif +
            "' as a picture or a video: 40000 x 400 pixels is larger than the 16384 pixels a side taken");
}

// Whether the frame is scaled down to the working size with the shape of a picture of the given
// size (each side within a pixel of its share), and of one colour (give or take JPEG's rounding).
void expectWorkingSizeOf(const cv::Mat& frame, int width, int height, const cv::Scalar& colour) {
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.type(), CV_8UC3);
    EXPECT_LE(static_cast<std::int64_t>(frame.total()), kMaxWorkingPixels);
    EXPECT_GT(static_cast<double>(frame.total()), 0.99 * kMaxWorkingPixels);
    const double scale =
        std::sqrt(static_cast<double>(kMaxWorkingPixels) / (static_cast<double>(width) * height));
    EXPECT_NEAR(frame.cols, width * scale, 1.0);
    EXPECT_NEAR(frame.rows, height * scale, 1.0);
    EXPECT_LE(cv::norm(frame, cv::Mat(frame.size(), CV_8UC3, colour), cv::NORM_INF), 4.0);
}

TEST_F(PictureDecoding, FramesAboveTheWorkingSizeAreScaledDownAsTheyAreRead) {
    // A 16-bit picture with an alpha channel is taken as 8-bit BGR.
    const std::string wide =
        file("wide.png",
             encoded(cv::Mat(2500, 4000, CV_16UC4, cv::Scalar(0x2020, 0x4040, 0x8080, 0xFFFF)), ".png"));
    const std::string jpeg =
        file("large.jpg", encoded(cv::Mat(6000, 8000, CV_8UC3, cv::Scalar(40, 90, 160)), ".jpg"));
    const std::string grey = file("grey.png", onePngColour(9000, 3000, 200));
    struct Case {
        std::string path;
        int width, height;
        cv::Scalar colour;
    };
    for (const Case& c : {Case{wide, 4000, 2500, {32, 64, 128}}, Case{jpeg, 8000, 6000, {40, 90, 160}},
                          Case{grey, 9000, 3000, {200, 200, 200}}}) {
        SCOPED_TRACE(c.path);
        const DecodedPicture frame = readPictureFile(c.path);
        EXPECT_EQ(frame.problem, "");
        expectWorkingSizeOf(frame.pixels, c.width, c.height, c.colour);
        // A picture asked for as it is keeps every pixel.
        const Image whole = Image::fromFile(c.path);
        EXPECT_EQ(whole.width(), c.width);
        EXPECT_EQ(whole.height(), c.height);
    }

    // Still pictures come one after the other, each decoded in its turn.
    CaptureSource stills = CaptureSource::fromFiles({wide, jpeg, wide});
    stills.framesPerStill = 2;
    CaptureSetup setup;
    const auto frames = FrameSource::open(stills, CapturePreset::Photo, setup);
    ASSERT_NE(frames, nullptr) << setup.error;
    EXPECT_LE(std::int64_t{setup.frameSize.width} * setup.frameSize.height, kMaxWorkingPixels);
    for (const Case& c : {Case{wide, 4000, 2500, {32, 64, 128}}, Case{jpeg, 8000, 6000, {40, 90, 160}},
                          Case{wide, 4000, 2500, {32, 64, 128}}}) {
        for (int held = 0; held < 2; ++held) expectWorkingSizeOf(frames->next(), c.width, c.height, c.colour);
    }
    EXPECT_TRUE(frames->next().empty());

    // So are a video's frames.
    const std::string clip = (directory_ / "large.avi").string();
    {
        cv::VideoWriter writer(clip, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10, cv::Size(4800, 2700));
        ASSERT_TRUE(writer.isOpened());
        for (int i = 0; i < 3; ++i) writer.write(cv::Mat(2700, 4800, CV_8UC3, cv::Scalar(10, 120, 250)));
    }
    std::string problem;
    const auto video = VideoInput::open(clip, problem);
    ASSERT_NE(video, nullptr) << problem;
    for (int i = 0; i < 3; ++i) expectWorkingSizeOf(video->read(), 4800, 2700, {10, 120, 250});
    EXPECT_TRUE(video->read().empty());
}

}  // namespace
}  // namespace orvid
