// The detector without its landmark model: every frame finds nothing, and the console says why
// once. Each case runs in a child process, since the models are looked for once per process.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/face/orvFaceDetector.h"

namespace {

using namespace orvid;

struct ChildRun {
    int status = -1;
    std::string err;
};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// In a child with ORVID_FACE_LANDMARKS set to `model`: three detections, through both calls, on
// a photograph with a face. Exits 0 when every one completed once with no face.
ChildRun detectWithModel(const std::string& model) {
    int err[2];
    if (pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        close(err[1]);
        setenv("ORVID_FACE_LANDMARKS", model.c_str(), 1);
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
        _exit(answers == 3 && faces == 0 && !ready && !problem.empty() ? 0 : 1);
    }
    close(err[1]);
    ChildRun run;
    run.err = readAll(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
        const ChildRun run = detectWithModel(c.model);
        EXPECT_EQ(run.status, 0) << c.model;
        EXPECT_EQ(run.err, c.line);
    }
}

}  // namespace
