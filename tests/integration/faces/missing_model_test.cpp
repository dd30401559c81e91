// The detector without its landmark model: every frame finds nothing, and the console says why
// once. Each case runs in a child process, since the models are looked for once per process: the
// child is this program started again with kDetectInChild.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/face/orvFaceDetector.h"
#include "support/ChildProcess.h"

namespace {

using namespace orvid;

const std::string kDetectInChild = "--detect-without-model";

// The child's part: three detections, through both calls, on a photograph with a face. Exits 0
// when every one completed once with no face and the models say why they are not ready.
int detectWithoutModel() {
    const Image photo = Image::fromFile(std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/lisa2.jpg");
    orvFaceDetector detector;
    int answers = 0, faces = 0;
    const auto count = [&](const std::vector<FaceFeature>& found) {
        ++answers;
        faces += static_cast<int>(found.size());
    };
    detector.recognize(photo, false, count);
    detector.recognize(photo, count);
    detector.recognize(photo, false, count);
    std::string problem;
    const bool ready = orvFaceDetector::modelsReady(&problem);
    if (answers == 3 && faces == 0 && !ready && !problem.empty()) return 0;
    std::cout << answers << " answers, " << faces << " faces, ready " << ready << ", problem '" << problem
              << "'\n";
    return 1;
}

// This program again, in a child with ORVID_FACE_LANDMARKS set to `model`.
orvid::testing::ChildOutcome detectWithModel(const std::string& model) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return orvid::testing::runChild({self, kDetectInChild},
                                    orvid::testing::ChildOptions().set("ORVID_FACE_LANDMARKS", model));
}

TEST(FaceModel, MissingOrUnreadableMeansNoFaceAndOneLineSayingWhy) {
    const std::string notAModel = std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/lisa3.jpg";
    const struct {
        std::string model, line;
    } cases[] = {
        {"/nonexistent/landmarks.dat",
         "face detector: no face landmark model at '/nonexistent/landmarks.dat' (install libdlib-data or set "
         "ORVID_FACE_LANDMARKS); no face will be found\n"},
        {notAModel,
         "face detector: cannot read the face landmark model '" + notAModel + "'; no face will be found\n"},
    };
    for (const auto& c : cases) {
        const auto run = detectWithModel(c.model);
        ASSERT_TRUE(run.started) << run.startProblem;
        EXPECT_EQ(run.exitStatus, 0) << c.model << "\n" << run.out;
        EXPECT_EQ(run.err, c.line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1] == kDetectInChild) return detectWithoutModel();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
