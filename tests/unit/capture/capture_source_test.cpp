/*
 * Tests the capture layer: which preset a document type asks for, how the photo size is picked,
 * how camera nodes are found and ordered, which errors bad files give at configure time, and that
 * clips with a stored turn come out upright. The helper take runs a real CaptureSession on files.
 * Its callbacks collect frames under a mutex while the calling thread waits on a condition
 * variable for the input end or for the one wanted frame. configure must succeed before
 * startRunning, and stopRunning follows the wait.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <set>

#include "Clips.h"
#include "platform/capture/CapturePreset.h"
#include "platform/capture/CaptureSession.h"
#include "platform/image/ImageCv.h"
#include "platform/capture/VideoRotation.h"

using namespace orvid;
using namespace capture_test;
using namespace std::chrono_literals;

namespace {

// Creates or truncates the file and writes content, empty by default; the temporary stream closes
// the file at the end of the statement.
void touch(const std::string& path, const std::string& content = {}) { std::ofstream(path) << content; }

// The frames of a source, taken as fast as they come: all of them, or only the one of the given
// number, the session being dropped as soon as it has come.
struct TakenFrames {
    // Holds what configure returned; when it is not ok, take returns at once with no frames and
    // ended still false.
    CaptureSetup setup;
    std::vector<Image> frames;
    bool ended = false;
};

TakenFrames take(CaptureSource source, std::optional<std::size_t> only = std::nullopt) {
    // Set on take's own copy of the source, so the caller's source keeps its speed.
    source.speed = 0;
    std::mutex mutex;
    std::condition_variable changed;
    TakenFrames taken;
    // Counts every frame delivered, kept or not, so a frame's index is its position in the input.
    std::size_t count = 0;
    CaptureSession session(source);
    CaptureConfiguration configuration;
    configuration.queueLabel = "ocr.serial.queue";
    configuration.onFrame = [&](const Image& frame) {
        std::lock_guard lock(mutex);
        // With only unset every frame is kept; with only = 33 just the frame at index 33, the
        // 34th, is kept.
        if (!only || count == *only) taken.frames.push_back(frame);
        ++count;
        changed.notify_all();
    };
    configuration.onInputEnd = [&] {
        std::lock_guard lock(mutex);
        taken.ended = true;
        changed.notify_all();
    };
    taken.setup = session.configure(configuration);
    if (!taken.setup.ok()) return taken;
    session.startRunning();
    std::unique_lock lock(mutex);
    // Wakes on the input end or, in single-frame mode, as soon as the wanted frame is in; the 60 s
    // bound keeps a stalled session from hanging the test, which then checks whatever was taken.
    changed.wait_for(lock, 60s, [&] { return taken.ended || (only && !taken.frames.empty()); });
    // The lock is dropped before stopping so a callback arriving at that moment is not left
    // waiting on mutex while the session stops.
    lock.unlock();
    session.stopRunning();
    return taken;
}

}  // namespace

TEST(DocumentCapturePreset, OnlyThePassportsDigitsAskForFullHd) {
    // Each pair fixes the preset expected for a document type, including edge cases such as "003",
    // "0 3" and the empty type.
    const std::vector<std::pair<std::string, CapturePreset>> cases{
        {"03", CapturePreset::Hd1920x1080},
        {"03fra", CapturePreset::Hd1920x1080},
        {"fra03", CapturePreset::Hd1920x1080},
        {"0102mar", CapturePreset::Photo},
        {"0405mar", CapturePreset::Photo},
        {"14", CapturePreset::Photo},
        {"3", CapturePreset::Photo},
        {"003", CapturePreset::Photo},
        {"", CapturePreset::Photo},
        {"0 3", CapturePreset::Hd1920x1080},
    };
    for (const auto& [type, preset] : cases)
        EXPECT_EQ(documentCapturePreset(type), preset) << "'" << type << "'";
    // The video presets have fixed pixel sizes; Photo has none, which shows as an empty FrameSize.
    EXPECT_EQ(presetSize(CapturePreset::Hd1920x1080), (FrameSize{1920, 1080}));
    EXPECT_EQ(presetSize(CapturePreset::IFrame960x540), (FrameSize{960, 540}));
    EXPECT_TRUE(presetSize(CapturePreset::Photo).empty());
}

TEST(DocumentCapturePreset, ThePhotoModeIsTheLargestFourByThreeElseTheLargest) {
    // 1280x960, 640x480 and 320x240 are 4:3, and the largest of them wins over the larger 16:9
    // 1920x1080; the second list has no 4:3 size, so the largest overall is taken; an empty list
    // gives an empty size.
    EXPECT_EQ(photoMode({{640, 480}, {1920, 1080}, {1280, 960}, {1280, 720}, {320, 240}}),
              (FrameSize{1280, 960}));
    EXPECT_EQ(photoMode({{640, 360}, {1920, 1080}, {1280, 720}}), (FrameSize{1920, 1080}));
    EXPECT_EQ(photoMode({}), FrameSize{});
}

TEST(CaptureDeviceDiscovery, TriesTheConfiguredDeviceFirstThenTheVideoNodesInNumberOrder) {
    TempDir dir;
    // Only "video" followed by digits counts as a node, so "videoX", "audio1" and bare "video" are
    // left out; the numeric order puts video2 before video10, where text order would not.
    for (const char* name : {"video10", "video2", "video0", "videoX", "audio1", "video"})
        touch(dir.file(name));
    std::vector<std::string> tried;
    std::set<std::string> working;
    CaptureDeviceDiscovery discovery(dir.path().string(), [&](const std::string& path) {
        tried.push_back(path);
        return working.count(path) > 0;
    });
    const std::string v0 = dir.file("video0"), v2 = dir.file("video2"), v10 = dir.file("video10");
    EXPECT_EQ(discovery.candidates(), (std::vector<std::string>{v0, v2, v10}));
    // A bare number names a node of the directory and moves it to the front; a full path outside
    // the directory is put first even though it is not among the nodes.
    EXPECT_EQ(discovery.candidates("10"), (std::vector<std::string>{v10, v0, v2}));
    EXPECT_EQ(discovery.candidates("/elsewhere/cam"),
              (std::vector<std::string>{"/elsewhere/cam", v0, v2, v10}));

    // The probe given to the discovery decides which paths work; bestDevice walks the candidates
    // in order and returns the first accepted one.
    working = {v2, v10};
    EXPECT_EQ(discovery.bestDevice(), v2);
    EXPECT_EQ(discovery.bestDevice("10"), v10);
    tried.clear();
    EXPECT_EQ(discovery.bestDevice("/elsewhere/cam"), v2);  // a configured device that fails is passed over
    // Probing stops at v2, the first working candidate, so v10 is never tried.
    EXPECT_EQ(tried, (std::vector<std::string>{"/elsewhere/cam", v0, v2}));
    working.clear();
    // With no working node bestDevice returns an empty value, which tests as false.
    EXPECT_FALSE(discovery.bestDevice());
}

TEST(CaptureDeviceDiscovery, NoCameraIsReportedAsMissingCaptureDevicesAndNothingRuns) {
    TempDir empty;
    CaptureSource source = CaptureSource::camera();
    // An empty directory gives no candidates, so configure fails before any device is opened.
    source.discovery = CaptureDeviceDiscovery(empty.path().string());
    CaptureSession session(source);
    std::atomic<int> calls{0};
    // Both callbacks bump one counter, so a count of zero at the end means neither a frame nor an
    // input end was delivered.
    CaptureConfiguration configuration{"ocr.serial.queue", CapturePreset::Photo, FrameLayout::Upright,
                                       [&](const Image&) { ++calls; }, [&] { ++calls; }};
    EXPECT_EQ(session.configure(configuration).error, "Missing capture devices.");
    session.startRunning();
    EXPECT_FALSE(session.isRunning());
    EXPECT_EQ(session.captureQueue(), nullptr);

    // A node that the probe accepts but that is no camera fails at opening, with its name.
    touch(empty.file("video0"));
    // A probe that accepts every path lets the empty file through discovery, so the failure moves
    // to opening and its message must name the file.
    source.discovery = CaptureDeviceDiscovery(empty.path().string(), [](const std::string&) { return true; });
    CaptureSession notACamera(source);
    const CaptureSetup setup = notACamera.configure(configuration);
    EXPECT_NE(setup.error.find(empty.file("video0")), std::string::npos) << setup.error;
    notACamera.startRunning();
    // Gives a session that wrongly started time to deliver something before calls is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, 0);
}

TEST(CaptureSource, BadFilesGetAClearErrorAtSetUpWithoutOpenCvsOwnLog) {
    TempDir dir;
    const std::string picture = writeSolidPicture(dir, "still.png", {0, 0, 255});
    const std::string text = dir.file("notes.mp4");
    touch(text, "this is not a video, whatever its name says\n");
    const std::string empty = dir.file("empty.avi");
    touch(empty);
    const std::string clip = writeCodedClip(dir, "clip.avi", 10, 30);
    ASSERT_FALSE(clip.empty());
    const std::string cut = dir.file("cut.avi");
    {
        std::ifstream in(clip, std::ios::binary);
        // The first 200 bytes of a real clip make a file that begins like a video but is cut
        // short.
        std::string head(200, '\0');
        in.read(head.data(), 200);
        touch(cut, head);
    }
    const std::string missing = dir.file("missing.mp4");
    // Each case lists the files in order with the exact error; with several files all must be
    // pictures, and the message names the file that fails.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{missing}, "cannot read '" + missing + "': no such file"},
        {{dir.path().string()}, "cannot read '" + dir.path().string() + "': it is a folder"},
        {{text}, "cannot read '" + text + "' as a picture or a video"},
        {{empty}, "cannot read '" + empty + "' as a picture or a video"},
        {{cut}, "cannot read '" + cut + "' as a picture or a video"},
        {{picture, clip}, "cannot read '" + clip + "' as a picture (several files must all be pictures)"},
        {{picture, missing}, "cannot read '" + missing + "': no such file"},
    };
    for (const auto& [files, error] : cases) {
        // Stderr is captured around configure so anything OpenCV prints itself while probing a bad
        // file lands in log and fails the empty-log check.
        testing::internal::CaptureStderr();
        CaptureSession session(CaptureSource::fromFiles(files));
        const CaptureSetup setup = session.configure(
            {"ocr.serial.queue", CapturePreset::Photo, FrameLayout::Upright, [](const Image&) {}, [] {}});
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(setup.error, error);
        EXPECT_EQ(log, "") << "for " << files.back();
        session.startRunning();
        // After a failed configure, startRunning leaves the session stopped.
        EXPECT_FALSE(session.isRunning());
    }

    CaptureSource source = CaptureSource::fromFiles({picture});
    // Zero frames per still is rejected at configure, as is a negative speed below.
    source.framesPerStill = 0;
    EXPECT_FALSE(
        CaptureSession(source).configure({"q", CapturePreset::Photo, FrameLayout::Upright, {}, {}}).ok());
    source = CaptureSource::fromFiles({clip});
    source.speed = -1;
    EXPECT_FALSE(
        CaptureSession(source).configure({"q", CapturePreset::Photo, FrameLayout::Upright, {}, {}}).ok());
}

// A phone stores a clip filmed sideways as turned frames plus the turn that shows them upright.
TEST(CaptureSource, AClipsStoredTurnIsAppliedSoItsFramesComeUpright) {
    TempDir dir;
    // For each of the four stored turns, the frames must come out 128x96 and in order 0 to 4 as
    // read back by frameNumber.
    for (int clockwise : {0, 90, 180, 270}) {
        const std::string path =
            writeTurnedMp4(dir, "turned" + std::to_string(clockwise) + ".mp4", 5, clockwise);
        // The whole test is skipped when OpenCV cannot write an MP4 on this machine.
        if (path.empty()) GTEST_SKIP() << "OpenCV cannot write MP4 here";
        EXPECT_EQ(VideoRotation::clockwiseDegrees(path), clockwise);
        const TakenFrames all = take(CaptureSource::fromFiles({path}));
        ASSERT_TRUE(all.setup.ok()) << all.setup.error;
        EXPECT_EQ(all.setup.frameSize, (FrameSize{128, 96})) << clockwise;
        std::vector<int> numbers;
        for (const Image& frame : all.frames) numbers.push_back(frameNumber(frame));
        EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4})) << "stored turn " << clockwise;
    }
    const std::string avi = writeCodedClip(dir, "plain.avi", 2, 30);
    EXPECT_EQ(VideoRotation::clockwiseDegrees(avi), 0);
    // An AVI and a missing file both report no stored turn, 0 degrees.
    EXPECT_EQ(VideoRotation::clockwiseDegrees(dir.file("missing.mp4")), 0);
}

// The real selfie clip is stored a quarter turn sideways; OpenCV's own orientation shows it
// upside down. Its frames must match the upright stills taken from it.
TEST(CaptureSource, TheRealSelfieClipComesUpright) {
    const std::filesystem::path faces = "/work/shared/testdata/faces/video";
    const auto clip = faces / "new_face_video-90.mp4";
    const auto still = faces / "frames" / "new_face_video_f0033.jpg";
    // The test is skipped when the real clip or its reference still is absent.
    if (!std::filesystem::exists(clip) || !std::filesystem::exists(still))
        GTEST_SKIP() << "no real selfie clip here";
    // Only index 33 is kept, matching the still named f0033, and the session stops as soon as that
    // frame arrives.
    const TakenFrames taken = take(CaptureSource::fromFiles({clip.string()}), 33);
    ASSERT_TRUE(taken.setup.ok()) << taken.setup.error;
    ASSERT_EQ(taken.frames.size(), 1u);
    const cv::Mat frame = toMat(taken.frames.front());
    cv::Mat expected = cv::imread(still.string(), cv::IMREAD_COLOR);
    ASSERT_EQ(frame.size(), expected.size());
    cv::Mat grey, expectedGrey, upsideDown;
    cv::cvtColor(frame, grey, cv::COLOR_BGRA2GRAY);
    cv::cvtColor(expected, expectedGrey, cv::COLOR_BGR2GRAY);
    cv::rotate(expectedGrey, upsideDown, cv::ROTATE_180);
    // Mean absolute grey difference per pixel, against the still as stored and against the still
    // turned 180 degrees.
    const double asStill = cv::norm(grey, expectedGrey, cv::NORM_L1) / static_cast<double>(grey.total());
    const double turned = cv::norm(grey, upsideDown, cv::NORM_L1) / static_cast<double>(grey.total());
    EXPECT_LT(asStill, 8.0);
    // The frame must be close to the still and more than four times farther from its upside-down
    // copy, so an upside-down frame fails even when both distances are small.
    EXPECT_GT(turned, 4 * asStill);
}
