// `orvid faces` as a user runs it: a real process on real photographs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

namespace {

using nlohmann::json;

using orvid::testing::ChildOutcome;

// Runs `orvid faces ARGS`, with ORVID_FACE_LANDMARKS set to `model` when one is given.
ChildOutcome faces(const std::vector<std::string>& args, const std::string& model = "") {
    // The binary's path comes from ORVID_BINARY_DIR, and the arguments follow "faces" unchanged.
    std::vector<std::string> argv = {std::string(ORVID_BINARY_DIR) + "/bin/orvid", "faces"};
    argv.insert(argv.end(), args.begin(), args.end());
    orvid::testing::ChildOptions options;
    // With no model given the variable is removed from the child's environment, so a value set for
    // the test process cannot reach it.
    if (model.empty()) options.remove("ORVID_FACE_LANDMARKS");
    else options.set("ORVID_FACE_LANDMARKS", model);
    return orvid::testing::runChild(argv, options);
}

std::string photo(const std::string& name) {
    return std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/" + name;
}

// Counts newline characters, so a message ending in one newline counts as one line.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(FacesCommand, PrintsEachImagesFacesInThePicturesCoordinates) {
    const ChildOutcome run = faces({photo("lisa3.jpg"), photo("001_03.jpg")});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const json output = json::parse(run.out);
    // One entry per image argument, in argument order.
    ASSERT_EQ(output.size(), 2u);
    EXPECT_EQ(output[0]["image"], photo("lisa3.jpg"));
    ASSERT_EQ(output[0]["faces"].size(), 1u);
    const json& face = output[0]["faces"][0];
    for (const char* key : {"x", "y", "width", "height"}) EXPECT_TRUE(face["bounds"][key].is_number()) << key;
    EXPECT_TRUE(face["leftEye"]["x"].is_number());
    EXPECT_TRUE(face["rightEye"]["y"].is_number());
    EXPECT_TRUE(face["mouth"]["y"].is_number());
    // The eye lies above the mouth only if y grows downward from the top.
    EXPECT_LT(face["leftEye"]["y"].get<double>(), face["mouth"]["y"].get<double>());  // top-left origin
    EXPECT_LT(face["leftEye"]["x"].get<double>(), face["rightEye"]["x"].get<double>());
    // Closed eyes and smiles are judged on selfie frames only.
    EXPECT_TRUE(face["leftEyeClosed"].is_null());
    EXPECT_TRUE(face["rightEyeClosed"].is_null());
    EXPECT_TRUE(face["smile"].is_null());
    EXPECT_NEAR(face["angle"].get<double>(), -20, 3);  // her head leans to the picture's left
    EXPECT_EQ(output[1]["faces"].size(), 1u);
}

// Whether the point lies in the box, with a margin of a tenth of its size.
bool inside(const json& point, const json& box) {
    // Example: a box at x 100 and width 50 accepts x strictly between 95 and 155.
    const double x = point["x"], y = point["y"], left = box["x"], top = box["y"];
    const double width = box["width"], height = box["height"];
    return x > left - width / 10 && x < left + width * 1.1 && y > top - height / 10 && y < top + height * 1.1;
}

TEST(FacesCommand, SelfieTakesAnUprightPictureAndAnswersInItsCoordinates) {
    const std::string upright = photo("001_08.jpg");
    const ChildOutcome selfie = faces({upright, "--selfie"});
    ASSERT_EQ(selfie.exitStatus, 0) << selfie.err;
    const json found = json::parse(selfie.out)[0]["faces"];
    ASSERT_EQ(found.size(), 1u) << selfie.out;
    const json& face = found[0];
    EXPECT_EQ(face["smile"], true);
    EXPECT_EQ(face["leftEyeClosed"], false);
    EXPECT_EQ(face["rightEyeClosed"], false);
    EXPECT_LT(face["leftEye"]["x"].get<double>(), face["rightEye"]["x"].get<double>());
    EXPECT_LT(face["rightEye"]["y"].get<double>(), face["mouth"]["y"].get<double>());
    EXPECT_NEAR(face["angle"].get<double>(), 0, 15);
    // Each landmark the selfie detector gives must lie inside its own face box, with the margin.
    for (const char* part : {"leftEye", "rightEye", "mouth"}) EXPECT_TRUE(inside(face[part], face["bounds"])) << part;

    // The document detector, on the picture as it is, places the same face at the same spot.
    const ChildOutcome document = faces({upright});
    ASSERT_EQ(document.exitStatus, 0) << document.err;
    const json same = json::parse(document.out)[0]["faces"].at(0);
    for (const char* part : {"leftEye", "rightEye", "mouth"}) {
        // Each landmark may differ by a tenth of the selfie face box's width.
        const double tolerance = face["bounds"]["width"].get<double>() / 10;
        EXPECT_NEAR(same[part]["x"].get<double>(), face[part]["x"].get<double>(), tolerance) << part;
        EXPECT_NEAR(same[part]["y"].get<double>(), face[part]["y"].get<double>(), tolerance) << part;
    }

    // The camera's sideways buffer is no upright picture: no face in it.
    const orvid::testing::TemporaryFolder folder("orvid-faces");
    cv::Mat buffer;
    // The upright picture is turned a quarter turn counterclockwise and saved as PNG.
    cv::rotate(cv::imread(upright), buffer, cv::ROTATE_90_COUNTERCLOCKWISE);
    const std::string turned = folder.string() + "/buffer.png";
    ASSERT_TRUE(cv::imwrite(turned, buffer));
    // The rotated picture gives an empty face list; the exit status is not checked.
    EXPECT_TRUE(json::parse(faces({turned, "--selfie"}).out)[0]["faces"].empty());
}

TEST(FacesCommand, ErrorsAreOneLineSayingWhyAndAFailingStatus) {
    const orvid::testing::TemporaryFolder folder("orvid-faces");
    const std::string tooLarge = folder.string() + "/large.png";
    // A single-channel 7100 by 7100 picture has 50,410,000 pixels, just over the 50 megapixels
    // taken.
    ASSERT_TRUE(cv::imwrite(tooLarge, cv::Mat(7100, 7100, CV_8UC1, cv::Scalar(90))));
    struct Case {
        std::vector<std::string> args;
        std::string model;
        int status;
        std::string message;
    };
    // Usage errors exit with 2; a picture or landmark model that cannot be read exits with 1.
    const Case cases[] = {
        {{}, "", 2, "usage: orvid faces IMAGE... [--selfie]"},
        {{photo("lisa3.jpg"), "--smile"}, "", 2, "orvid faces: unknown option '--smile'"},
        {{photo("nobody.jpg")},
         "",
         1,
         "orvid faces: cannot read an image from '" + photo("nobody.jpg") + "': no such file"},
        {{std::string(ORVID_SOURCE_DIR) + "/tests/data/faces/README.md"},
         "",
         1,
         "orvid faces: cannot read an image from '" + std::string(ORVID_SOURCE_DIR) +
             "/tests/data/faces/README.md': not a PNG, JPEG, BMP, TIFF or WebP picture"},
        {{photo("lisa3.jpg"), std::string(ORVID_SOURCE_DIR) + "/tests/data/faces"},
         "",
         1,
         "orvid faces: cannot read an image from '" + std::string(ORVID_SOURCE_DIR) +
             "/tests/data/faces': it is a folder"},
        // Refused from its header, before the pictures before it are decoded.
        {{photo("lisa3.jpg"), tooLarge},
         "",
         1,
         "orvid faces: cannot read an image from '" + tooLarge +
             "': 7100 x 7100 pixels is more than the 50 megapixels taken"},
        {{photo("lisa3.jpg")},
         "/nonexistent/landmarks.dat",
         1,
         "orvid faces: no face landmark model at '/nonexistent/landmarks.dat' (install libdlib-data or set "
         "ORVID_FACE_LANDMARKS)"},
        {{photo("lisa3.jpg")},
         photo("lisa3.jpg"),
         1,
         "orvid faces: cannot read the face landmark model '" + photo("lisa3.jpg") + "'"},
    };
    // Every case prints nothing on standard output and exactly its message with one newline on
    // standard error.
    for (const auto& c : cases) {
        const ChildOutcome run = faces(c.args, c.model);
        EXPECT_EQ(run.exitStatus, c.status) << c.message;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(run.err, c.message + "\n");
        EXPECT_EQ(lines(run.err), 1);
    }
}

}  // namespace
