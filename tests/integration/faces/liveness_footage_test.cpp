// The liveness moves judged on real footage (tests/data/faces/video, attributions in the README
// there) through the real face detector, every frame in order as a file is played to the selfie
// screen: a frame without one well-placed face resets the machine, as the screen does. Real people
// who blink, turn or smile pass their move, also with every other frame dropped; people speaking
// neither smile nor turn; photographs held still or leaning in their own plane, fast or slowly,
// smiling ones, turned heads and stills of the smiling clips included, pass no move, nor do two
// photographs of one person shown in turn, filmed or recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/capture/SelfieBuffer.h"
#include "platform/image/ImageCv.h"
#include "selfie/faceAntispoofingProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace orvid;

const std::string facesFolder = std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/";
const std::vector<std::string> moveCodes = {"01", "02", "03", "04", "05"};

// What the machine made of a run of frames: the moves it reported done at any frame (the screen
// asks before every frame), its blink count at the end, and how many frames it accepted.
struct Judgement {
    std::set<std::string> done;
    int blinks = 0;
    int smiles = 0;
    int frames = 0;
    int accepted = 0;
};

// Feeds upright frames to one machine as the selfie screen does, each `cameraFrames` camera frames
// after the one before.
class ChallengeRun {
public:
    void show(const cv::Mat& upright, int cameraFrames = 1) {
        const Image buffer = SelfieBuffer::fromUpright(upright);
        bool ok = false;
        machine_.faceImageDidReady(
            buffer, [&](const std::vector<FaceFeature>&, bool accepted) { ok = accepted; }, cameraFrames);
        if (!ok) machine_.flush();
        ++judgement_.frames;
        judgement_.accepted += ok;
        for (const auto& move : moveCodes)
            if (machine_.didMoveDone(move)) judgement_.done.insert(move);
        judgement_.blinks = machine_.moveCounter().at("01");
        judgement_.smiles = std::max(judgement_.smiles, machine_.moveCounter().at("03"));
    }
    const Judgement& judgement() const { return judgement_; }

private:
    faceAntispoofingProcess machine_;
    Judgement judgement_;
};

// How a clip is brought before the selfie camera.
struct Filming {
    bool upsideDown = false;  // Debian's OpenCV hands this video upside down once it applied its rotation
    int rowsBelow = 0;        // rows of the frame's bottom edge repeated below it: a studio clip that
                              // shows the face low in its frame, filmed as a selfie centres it
};

cv::Mat filmed(cv::Mat frame, Filming filming) {
    if (filming.upsideDown) cv::rotate(frame, frame, cv::ROTATE_180);
    if (filming.rowsBelow > 0)
        cv::copyMakeBorder(frame, frame, 0, filming.rowsBelow, 0, 0, cv::BORDER_REPLICATE);
    return frame;
}

// Frames first..last (excluded) of a clip, as the selfie camera's buffer frames them (the centred
// portrait part of each upright frame); with `every` above 1, only every that many frames, as a
// screen judges them when it has no time for the others.
Judgement judgeVideo(const std::string& path, int first, int last, Filming filming = {}, int every = 1) {
    cv::VideoCapture video(path);
    EXPECT_TRUE(video.isOpened()) << path;
    ChallengeRun run;
    cv::Mat frame;
    for (int index = 0; index < last && video.read(frame); ++index)
        if (index >= first && (index - first) % every == 0) run.show(filmed(frame, filming), every);
    return run.judgement();
}

Judgement judgeClip(const std::string& file, int first, int last, Filming filming = {}, int every = 1) {
    return judgeVideo(facesFolder + file, first, last, filming, every);
}

// The speech corpus films faces in the lower half of a 360x288 frame.
const Filming studio{.rowsBelow = 100};

std::string describe(const Judgement& j) {
    std::string moves;
    for (const auto& move : j.done) moves += move + " ";
    return "done: " + moves + "blinks " + std::to_string(j.blinks) + ", accepted " +
           std::to_string(j.accepted) + " of " + std::to_string(j.frames);
}

TEST(LivenessOnRealFootage, RealHeadTurnsPassTheTurnMovesOfTheirSide) {
    struct Case {
        int first, last;
        std::set<std::string> done;
        const char* what;
        Filming filming = {};
    };
    // head-turns.mp4: one man at a webcam, 25 frames a second; from frame 600 to 800 he sits low
    // in its frame.
    const Filming low{.rowsBelow = 60};
    const Case cases[] = {
        {470, 560, {"02", "04", "05"}, "to his right, about 25 degrees, back, then to his left and back"},
        {640, 690, {"02", "05"}, "a small turn to his right, about 15 degrees, and back", low},
        {686, 730, {"02", "04"}, "a small turn to his left and back", low},
        {725, 780, {"02", "05"}, "to his right, about 20 degrees, and back", low},
        {940, 1012, {"02", "04", "05"}, "to his right, about 30 degrees, back, then to his left and back"},
    };
    for (const Case& c : cases) {
        const Judgement j = judgeClip("video/head-turns.mp4", c.first, c.last, c.filming);
        std::set<std::string> turns;
        for (const auto& move : j.done)
            if (move != "01" && move != "03") turns.insert(move);
        EXPECT_EQ(turns, c.done) << c.what << " (" << c.first << ".." << c.last << "): " << describe(j);
    }
}

TEST(LivenessOnRealFootage, TwoRealBlinksPassTheBlinkMoveAndOneDoesNot) {
    // The man of head-turns.mp4 blinks at frames 640 and 774, between small turns; he sits low in
    // the webcam's frame there.
    const Judgement twice = judgeClip("video/head-turns.mp4", 600, 800, {.rowsBelow = 60});
    EXPECT_EQ(twice.blinks, 2) << describe(twice);
    EXPECT_TRUE(twice.done.count("01")) << describe(twice);
    // A woman speaking blinks once (frames 35-41) and closes her eyes as the clip ends.
    const Judgement once = judgeClip("video/talkers/lrwp9a.mpg", 0, 100, studio);
    EXPECT_EQ(once.blinks, 1) << describe(once);
    EXPECT_FALSE(once.done.count("01")) << describe(once);
    // Turning the head narrows the eyes on the screen without a blink.
    const Judgement turning = judgeClip("video/head-turns.mp4", 470, 560);
    EXPECT_EQ(turning.blinks, 0) << describe(turning);
}

TEST(LivenessOnRealFootage, PeopleSpeakingPassNeitherTheSmileNorATurn) {
    // Speaking moves the mouth off the middle of the eyes (bbaf2n's by up to 0.07 eye distances, as
    // far as a head turned 15 degrees moves it) and widens it; the head stays frontal. bbaf2n blinks
    // twice (frames 43-44 and 50-53).
    struct Case {
        const char* clip;
        std::set<std::string> done;
    };
    const Case cases[] = {{"bbaf2n", {"01"}}, {"lbbc2a", {}}, {"lrwp9a", {}},
                          {"lwbsza", {}},     {"sbia1a", {}}, {"swiz3n", {}}};
    for (const Case& c : cases) {
        const Judgement j = judgeClip(std::string("video/talkers/") + c.clip + ".mpg", 0, 100, studio);
        EXPECT_GT(j.accepted, 60) << c.clip << ": " << describe(j);
        EXPECT_EQ(j.smiles, 0) << c.clip << ": " << describe(j);
        EXPECT_EQ(j.done, c.done) << c.clip << ": " << describe(j);
    }
}

// new_face_video-90.mp4: frames 50-70, a woman laughing into a hand-held camera, her smile
// widening; frames 77-103, another woman grimacing into the wind as the clip starts, relaxing her
// mouth, then smiling.
const std::string smilesClip = "video/new_face_video-90.mp4";
const Filming handHeld{.upsideDown = true};

TEST(LivenessOnRealFootage, ASmilingPersonPassesTheSmileMove) {
    const Judgement laughing = judgeClip(smilesClip, 50, 70, handHeld);
    EXPECT_TRUE(laughing.done.count("03")) << describe(laughing);
    const Judgement relaxingThenSmiling = judgeClip(smilesClip, 77, 103, handHeld);
    EXPECT_TRUE(relaxingThenSmiling.done.count("03")) << describe(relaxingThenSmiling);
}

// One frame of a clip, as filmed.
cv::Mat clipFrame(const std::string& file, int index, Filming filming) {
    cv::VideoCapture video(facesFolder + file);
    cv::Mat frame;
    for (int read = 0; read <= index; ++read)
        if (!video.read(frame)) return {};
    if (filming.upsideDown) cv::rotate(frame, frame, cv::ROTATE_180);
    return frame;
}

// How a hand tilts a print before the camera: by `step` degrees a frame, up to 20 degrees each
// way in the print's own plane and back, `cycles` times.
struct Lean {
    double step = 2;
    int cycles = 2;
};

// A photograph shown to the camera: held still, then leaning.
Judgement judgePhotograph(const cv::Mat& photo, Lean lean = {}) {
    ChallengeRun run;
    std::vector<double> angles(10, 0.0);
    for (int cycle = 0; cycle < lean.cycles; ++cycle) {
        for (double a = lean.step; a <= 20; a += lean.step) angles.push_back(a);
        for (double a = 20 - lean.step; a >= -20; a -= lean.step) angles.push_back(a);
        for (double a = -20 + lean.step; a <= 0; a += lean.step) angles.push_back(a);
    }
    for (double angle : angles) {
        cv::Mat leaning;
        const cv::Mat turn =
            cv::getRotationMatrix2D(cv::Point2f(photo.cols / 2.f, photo.rows / 2.f), angle, 1.0);
        cv::warpAffine(photo, leaning, turn, photo.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        run.show(leaning);
    }
    return run.judgement();
}

void expectNoMovePassed(const Judgement& j, const std::string& photo) {
    EXPECT_GT(j.accepted, j.frames * 3 / 4) << photo << ": " << describe(j);
    for (const auto& move : moveCodes)
        EXPECT_FALSE(j.done.count(move)) << photo << " passed " << move << ": " << describe(j);
}

TEST(LivenessOnRealFootage, PhotographsHeldStillOrLeaningPassNoMove) {
    for (const char* photo :
         {"001_03.jpg", "001_08.jpg", "004_03.jpg", "004_08.jpg", "005_03.jpg", "006_03.jpg", "006_08.jpg",
          "025_03.jpg", "025_08.jpg", "042_03.jpg", "042_08.jpg", "lisa2.jpg", "Paul.jpeg", "Paul2.jpeg"}) {
        const cv::Mat picture = toMat(Image::fromFile(facesFolder + photo)).clone();
        ASSERT_FALSE(picture.empty()) << photo;
        expectNoMovePassed(judgePhotograph(picture), photo);
    }
}

TEST(LivenessOnRealFootage, StillsOfTheSmilingClipsPassNoMove) {
    // A smiling frame of each clip above, of another person smiling in that video, of a woman
    // laughing with her head turned (36) and of one smiling with her eyes closed, blurred (252).
    for (int frame : {36, 62, 101, 233, 252}) {
        const cv::Mat still = clipFrame(smilesClip, frame, handHeld);
        ASSERT_FALSE(still.empty()) << frame;
        expectNoMovePassed(judgePhotograph(still), "frame " + std::to_string(frame));
    }
}

TEST(LivenessOnRealFootage, PhotographsLeaningSlowlyPassNoMove) {
    // Tilted a degree or so a frame, a photograph is seen at many nearby angles in turn: blurred
    // stills of the hand-held clip (a woman laughing with her head turned, 36; one smiling, 233;
    // one smiling with her eyes closed, 252) and a smiling studio portrait.
    std::vector<std::pair<std::string, cv::Mat>> photos;
    for (int frame : {36, 233, 252})
        photos.emplace_back("frame " + std::to_string(frame), clipFrame(smilesClip, frame, handHeld));
    photos.emplace_back("004_08.jpg", toMat(Image::fromFile(facesFolder + "004_08.jpg")).clone());
    for (const auto& [name, photo] : photos) {
        ASSERT_FALSE(photo.empty()) << name;
        for (double step : {1.0, 1.5})
            expectNoMovePassed(judgePhotograph(photo, {.step = step, .cycles = 1}),
                               name + " leaning " + std::to_string(step).substr(0, 3) + " degrees a frame");
    }
}

TEST(LivenessOnRealFootage, RealMovesStillPassWithEveryOtherFrameDropped) {
    // A screen with no time for every frame judges every other one, two camera frames apart.
    struct Case {
        std::string file;
        int first, last;
        Filming filming;
        std::set<std::string> moves;
        const char* what;
    };
    const Case cases[] = {
        {"video/head-turns.mp4", 470, 560, {}, {"02", "04", "05"}, "turns to his right and to his left"},
        {"video/head-turns.mp4", 941, 1012, {}, {"02", "04", "05"}, "turns of 30 and 20 degrees"},
        {"video/head-turns.mp4",
         620,
         790,
         {.rowsBelow = 60},
         {"01", "02", "04", "05"},
         "two blinks, small turns"},
        {smilesClip, 50, 70, handHeld, {"03"}, "a woman laughing"},
    };
    for (const Case& c : cases) {
        const Judgement j = judgeClip(c.file, c.first, c.last, c.filming, 2);
        for (const auto& move : c.moves) EXPECT_TRUE(j.done.count(move)) << c.what << ": " << describe(j);
    }
}

// The frames of a clip at `indices`, read in one pass.
std::map<int, cv::Mat> clipFrames(const std::string& file, const std::vector<int>& indices) {
    cv::VideoCapture video(facesFolder + file);
    std::map<int, cv::Mat> frames;
    const int last = *std::max_element(indices.begin(), indices.end());
    cv::Mat frame;
    for (int index = 0; index <= last && video.read(frame); ++index)
        if (std::find(indices.begin(), indices.end(), index) != indices.end()) frames[index] = frame.clone();
    return frames;
}

cv::Mat photograph(const std::string& name) { return toMat(Image::fromFile(facesFolder + name)).clone(); }

// A picture held before the selfie camera with the face of `faceWidth` pixels at (x, y) in its
// middle, a little above the centre, as a person frames a selfie.
cv::Mat centredOnFace(const cv::Mat& picture, double x, double y, double faceWidth) {
    const double scale = 240 / faceWidth;
    const cv::Mat placing = (cv::Mat_<double>(2, 3) << scale, 0, 270 - scale * x, 0, scale, 430 - scale * y);
    cv::Mat portrait;
    cv::warpAffine(picture, portrait, placing, cv::Size(540, 960), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return portrait;
}

// Two photographs of one person: a frontal one and one at the peak of a move.
struct PhotographPair {
    std::string name;
    cv::Mat frontal, move;
    double fps;  // of the footage they come from
};

// The upright picture the selfie camera films of a still: its portrait part at the buffer's size.
cv::Mat asFilmed(const cv::Mat& still) {
    const Rect part = SelfieBuffer::portraitRegion(still.cols, still.rows);
    cv::Mat portrait;
    cv::resize(still(cv::Rect(int(part.x), int(part.y), int(part.width), int(part.height))), portrait,
               cv::Size(SelfieBuffer::kHeight, SelfieBuffer::kWidth), 0, 0, cv::INTER_AREA);
    return portrait;
}

// The two photographs shown to the camera in turn, as a hand swaps two prints or a screen flips two
// pictures: the frontal one for 1.2 s, the other for 0.6 s, twice, and the frontal one again, by
// default. A camera reads a still picture a little differently at every frame: its noise is added
// (the same every run). Without noise (`noisy` false) every frame of a still is the same picture,
// as a still fed to the screen in place of a camera's frames. Each frame goes to `frameOut`, as the
// selfie camera films it (`portrait`) or at the pictures' own size.
void showInTurn(const PhotographPair& pair, std::initializer_list<double> seconds, bool noisy,
                const std::function<void(const cv::Mat&)>& frameOut, bool portrait = true) {
    const cv::Mat stills[] = {portrait ? asFilmed(pair.frontal) : pair.frontal,
                              portrait ? asFilmed(pair.move) : pair.move};
    cv::RNG camera(49);
    int shown = 0;
    for (double held : seconds) {
        const cv::Mat& still = stills[shown++ % 2];
        for (long frame = 0; frame < std::lround(held * pair.fps); ++frame) {
            if (!noisy) {
                frameOut(still);
                continue;
            }
            cv::Mat grain(still.size(), CV_16SC3), picture;
            camera.fill(grain, cv::RNG::NORMAL, 0, 2);
            still.convertTo(picture, CV_16SC3);
            picture += grain;
            picture.convertTo(picture, CV_8UC3);
            frameOut(picture);
        }
    }
}

const std::initializer_list<double> twoSwaps = {1.2, 0.6, 1.2, 0.6, 0.4};

Judgement judgeShownInTurn(const PhotographPair& pair, std::initializer_list<double> seconds = twoSwaps,
                           bool noisy = true) {
    ChallengeRun run;
    showInTurn(pair, seconds, noisy, [&run](const cv::Mat& frame) { run.show(frame); });
    return run.judgement();
}

// The same filmed by a webcam and recorded at the pictures' size by a video encoder (Motion JPEG,
// as webcams store video), then played to the screen: the encoder rounds each frame a little
// differently.
Judgement judgeRecordedInTurn(const PhotographPair& pair) {
    const orvid::testing::TemporaryFolder folder("orvid-swap");
    const std::string file = folder.string() + "/swap.avi";
    cv::VideoWriter recorder(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), pair.fps,
                             pair.frontal.size());
    EXPECT_TRUE(recorder.isOpened()) << file;
    showInTurn(
        pair, twoSwaps, true, [&recorder](const cv::Mat& frame) { recorder.write(frame); }, false);
    recorder.release();
    return judgeVideo(file, 0, 1000);
}

// head-turns.mp4 at 25 frames a second; the man sits low in its frame from frame 600 on.
std::vector<PhotographPair> headTurnPairs(std::initializer_list<std::pair<int, int>> frontalAndMove) {
    std::vector<int> indices;
    for (const auto& [frontal, move] : frontalAndMove) indices.insert(indices.end(), {frontal, move});
    std::map<int, cv::Mat> frames = clipFrames("video/head-turns.mp4", indices);
    const auto asFilmedThere = [&](int index) {
        return filmed(frames[index], {.rowsBelow = index >= 600 && index < 800 ? 60 : 0});
    };
    std::vector<PhotographPair> pairs;
    for (const auto& [frontal, move] : frontalAndMove)
        pairs.push_back({"head-turns frames " + std::to_string(frontal) + " and " + std::to_string(move),
                         asFilmedThere(frontal), asFilmedThere(move), 25});
    return pairs;
}

TEST(LivenessOnRealFootage, TwoPhotographsOfATurnShownInTurnPassNoMove) {
    // A frontal frame, then the peak of a turn: to his right by about 25 degrees (500) and to his
    // left by about 15 (708); a man frontal and smiling, then with his head turned about 20 degrees
    // and tilted about 13 (Paul2).
    std::vector<PhotographPair> pairs = headTurnPairs({{478, 500}, {650, 708}});
    pairs.push_back({"Paul.jpeg and Paul2.jpeg", photograph("Paul.jpeg"), photograph("Paul2.jpeg"), 30});
    for (const PhotographPair& pair : pairs) expectNoMovePassed(judgeShownInTurn(pair), pair.name);
}

TEST(LivenessOnRealFootage, TwoPhotographsOfABlinkShownInTurnPassNoMove) {
    // Frames of one person with open eyes, then closed: the man of head-turns.mp4 blinking (641),
    // two women of the hand-held clip (frames 247 and 252, 198 and 200) framed as a selfie.
    std::vector<PhotographPair> pairs = headTurnPairs({{635, 641}});
    const auto framed = [](const std::string& open, const std::string& closed, double x, double y,
                           double width) {
        return PhotographPair{"new_face_video " + open + " and " + closed,
                              centredOnFace(photograph("new_face_video_" + open + ".jpg"), x, y, width),
                              centredOnFace(photograph("new_face_video_" + closed + ".jpg"), x, y, width),
                              30};
    };
    pairs.push_back(framed("f0247", "f0252", 419, 212, 186));
    pairs.push_back(framed("f0198", "f0200", 378, 78, 186));
    for (const PhotographPair& pair : pairs) expectNoMovePassed(judgeShownInTurn(pair), pair.name);
}

TEST(LivenessOnRealFootage, TwoPhotographsOfASmileShownInTurnPassNoMove) {
    // Neutral, then smiling: two people of the London set (the turn of 006's head between the
    // two photographs passed the turn move too), and the woman of the hand-held clip relaxed (94)
    // then smiling (101).
    std::vector<PhotographPair> pairs;
    for (const char* person : {"001", "006"})
        pairs.push_back({std::string(person) + "_03 and _08", photograph(std::string(person) + "_03.jpg"),
                         photograph(std::string(person) + "_08.jpg"), 30});
    auto clip = clipFrames(smilesClip, {94, 101});
    pairs.push_back(
        {"new_face_video frames 94 and 101", filmed(clip[94], handHeld), filmed(clip[101], handHeld), 30});
    for (const PhotographPair& pair : pairs) expectNoMovePassed(judgeShownInTurn(pair), pair.name);
}

// Two frames of a real blink recorded shown in turn: the eyes 0.5 s before the blink, then at its
// middle: half shut at frame 775 of head-turns.mp4, read either side of the closed threshold from
// frame to frame; shut in bbaf2n's second blink and in lrwp9a's.
TEST(LivenessOnRealFootage, TwoFramesOfABlinkRecordedInTurnPassNoMove) {
    std::vector<PhotographPair> pairs = headTurnPairs({{763, 775}});
    const auto talker = [](const std::string& clip, int open, int blinking) {
        std::map<int, cv::Mat> frames = clipFrames("video/talkers/" + clip + ".mpg", {open, blinking});
        return PhotographPair{clip + " frames " + std::to_string(open) + " and " + std::to_string(blinking),
                              filmed(frames[open], studio), filmed(frames[blinking], studio), 25};
    };
    pairs.push_back(talker("bbaf2n", 41, 53));
    pairs.push_back(talker("lrwp9a", 26, 38));
    for (const PhotographPair& pair : pairs) expectNoMovePassed(judgeRecordedInTurn(pair), pair.name);
}

TEST(LivenessOnRealFootage, TwoPicturesFlippedEveryFewFramesInPlaceOfACameraPassNoMove) {
    // Open and closed eyes flipped at a blink's pace, without a camera's noise: every frame of a
    // picture reads exactly as the last one of it did.
    const PhotographPair pair = headTurnPairs({{635, 641}}).front();
    expectNoMovePassed(judgeShownInTurn(pair, {0.3, 0.1, 0.2, 0.1, 0.2, 0.1, 0.2, 0.1, 0.2}, false),
                       pair.name);
}

}  // namespace
