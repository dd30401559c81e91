// Blinks of eyes whose lids the landmark model reads as barely closing (deep-set eyes), played
// from real footage (tests/data/faces/video, attributions in the README there) to the liveness
// machine through the real face detector. No such footage is in the test data: the real blinks of
// head-turns.mp4 are made shallow by a landmark finder that never lets the eye ratio fall below
// 85 % of the person's open level (the median of the last half second), as the model reads such
// lids: the ratio stays at 85 % while the real lids are down, then comes back as it did. The same
// finder must not turn a face speaking or turning into a blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/capture/SelfieBuffer.h"
#include "platform/face/DlibLandmarkFinder.h"
#include "platform/face/FaceMeasures.h"
#include "selfie/faceAntispoofingProcess.h"

namespace {

using namespace orvid;

// Share of the open level below which the lids are never read.
constexpr double lowestReadShare = 0.85;
// Frames whose mean eye ratio, as the model read it, makes the person's open level: half a second.
constexpr std::size_t levelFrames = 15;

double meanEyeRatio(const FaceLandmarks& face) {
    return (eyeAspectRatio(face, FaceLandmarks::leftEyeFirst) +
            eyeAspectRatio(face, FaceLandmarks::rightEyeFirst)) /
           2;
}

// Moves the lid points of one eye apart by `factor`, about the middle of each pair of lid points.
void openLids(FaceLandmarks& face, int firstPoint, double factor) {
    for (const auto& [upper, lower] : {std::pair{1, 5}, std::pair{2, 4}}) {
        FacePoint& top = face.points[firstPoint + upper];
        FacePoint& bottom = face.points[firstPoint + lower];
        const FacePoint middle{(top.x + bottom.x) / 2, (top.y + bottom.y) / 2};
        top = {middle.x + (top.x - middle.x) * factor, middle.y + (top.y - middle.y) * factor};
        bottom = {middle.x + (bottom.x - middle.x) * factor, middle.y + (bottom.y - middle.y) * factor};
    }
}

// The real finder, with the lids of a lone face read no lower than lowestReadShare of the open
// level, the median of the last frames' mean eye ratio.
class ShallowLidsFinder : public FaceLandmarkFinder {
public:
    bool ready(std::string* problem) override { return real_->ready(problem); }
    std::vector<FaceLandmarks> find(const Image& upright, double searchScale,
                                    LandmarkReading reading) override {
        return shallow(real_->find(upright, searchScale, reading));
    }
    std::vector<FaceLandmarks> findWithin(const Image& upright, const Rect& area, double searchScale,
                                          const Rect& followed, LandmarkReading reading) override {
        return shallow(real_->findWithin(upright, area, searchScale, followed, reading));
    }

private:
    std::vector<FaceLandmarks> shallow(std::vector<FaceLandmarks> faces) {
        if (faces.size() != 1) return faces;
        const double ratio = meanEyeRatio(faces.front());
        recentRatios_.push_back(ratio);
        if (recentRatios_.size() > levelFrames) recentRatios_.pop_front();
        std::vector<double> sorted(recentRatios_.begin(), recentRatios_.end());
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double lowest = lowestReadShare * sorted[sorted.size() / 2];
        if (ratio < lowest) {
            openLids(faces.front(), FaceLandmarks::leftEyeFirst, lowest / ratio);
            openLids(faces.front(), FaceLandmarks::rightEyeFirst, lowest / ratio);
        }
        return faces;
    }

    std::shared_ptr<FaceLandmarkFinder> real_ = sharedDlibLandmarkFinder();
    std::deque<double> recentRatios_;
};

struct Outcome {
    int blinks = 0;
    int closedFrames = 0;
    bool blinkMoveDone = false;
};

// Frames first..last (excluded) of a clip, `rowsBelow` rows of its bottom edge repeated below
// each (a face low in its frame, centred as a selfie films it), as the selfie screen plays them.
Outcome playClip(const std::string& file, int first, int last, int rowsBelow) {
    cv::VideoCapture video(std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/video/" + file);
    EXPECT_TRUE(video.isOpened()) << file;
    faceAntispoofingProcess machine(std::make_unique<orvFaceDetector>(std::make_shared<ShallowLidsFinder>()));
    Outcome outcome;
    cv::Mat frame;
    for (int index = 0; index < last && video.read(frame); ++index) {
        if (index < first) continue;
        cv::copyMakeBorder(frame, frame, 0, rowsBelow, 0, 0, cv::BORDER_REPLICATE);
        bool accepted = false;
        machine.faceImageDidReady(
            SelfieBuffer::fromUpright(frame), [&](const std::vector<FaceFeature>& faces, bool ok) {
                accepted = ok;
                if (ok) outcome.closedFrames += faces.front().leftEyeClosed && faces.front().rightEyeClosed;
            });
        if (!accepted) machine.flush();
        outcome.blinkMoveDone = outcome.blinkMoveDone || machine.didMoveDone("01");
        outcome.blinks = machine.moveCounter().at("01");
    }
    return outcome;
}

TEST(ShallowBlinksOnRealFootage, BlinksOfLidsReadAsBarelyClosingPassButSpeakingOrTurningDoesNot) {
    // The man of head-turns.mp4 blinks at frames 640 and 774, sitting low in the webcam's frame.
    const Outcome twice = playClip("head-turns.mp4", 600, 800, 60);
    EXPECT_EQ(twice.closedFrames, 0);
    EXPECT_EQ(twice.blinks, 2);
    EXPECT_TRUE(twice.blinkMoveDone);

    struct Case {
        const char* file;
        int first, last, rowsBelow;
        const char* what;
    };
    const Case noBlinks[] = {
        {"talkers/sbia1a.mpg", 0, 100, 100, "a man speaking narrows his eyes for half a second"},
        {"talkers/lbbc2a.mpg", 0, 100, 100, "a woman speaking"},
        {"head-turns.mp4", 470, 560, 0, "a head turning narrows the eyes on the screen"},
    };
    for (const auto& c : noBlinks)
        EXPECT_EQ(playClip(c.file, c.first, c.last, c.rowsBelow).blinks, 0) << c.what;
}

}  // namespace
