// `orvid faces IMAGE... [--selfie]`: the faces the face detector finds in images, as JSON.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <utility>

#include "Command.h"
#include "InputFile.h"
#include "PrintedJson.h"
#include "ScanArguments.h"
#include "platform/capture/SelfieBuffer.h"
#include "platform/face/orvFaceDetector.h"
#include "platform/image/Image.h"
#include "platform/image/ImageCv.h"

namespace orvid::cli {

namespace {

// The detector answers in the buffer handed to it, origin at the bottom left; the output is in the
// picture's own pixels, origin at the top left as in every JSON output of the tool. A selfie
// buffer is the picture's centred portrait region, scaled and turned a quarter (SelfieBuffer).
class PictureCoordinates {
public:
    PictureCoordinates(const Image& picture, bool selfie)
        : selfie_(selfie),
          pictureHeight_(picture.height()),
          region_(SelfieBuffer::portraitRegion(picture.width(), picture.height())) {}

    FacePoint point(const FacePoint& detected) const {
        if (!selfie_) return {detected.x, pictureHeight_ - detected.y};
        // The buffer's left edge is the portrait's top, its bottom edge the portrait's left.
        return {region_.x + detected.y * region_.width / SelfieBuffer::kHeight,
                region_.y + detected.x * region_.height / SelfieBuffer::kWidth};
    }

    // The detector sees a selfie buffer as a mirror: its left eye is the one on the picture's right.
    bool mirrored() const { return selfie_; }

    Rect rect(const Rect& detected) const {
        const FacePoint a = point({detected.x, detected.y});
        const FacePoint b = point({detected.maxX(), detected.maxY()});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }

private:
    bool selfie_;
    double pictureHeight_;
    Rect region_;
};

nlohmann::json pointJson(bool present, const FacePoint& point) {
    if (!present) return nullptr;
    return {{"x", point.x}, {"y", point.y}};
}

// The eye line's slope in the picture, in degrees (y down: positive turns clockwise).
nlohmann::json angleJson(const FacePoint& left, const FacePoint& right) {
    return std::atan2(right.y - left.y, right.x - left.x) * 180 / std::numbers::pi;
}

// One face in the picture's coordinates; "leftEye" is the eye on the picture's left. Closed eyes
// and smiles are judged on selfie frames only: null otherwise.
nlohmann::json faceJson(FaceFeature face, const PictureCoordinates& picture, bool selfie) {
    if (picture.mirrored()) {
        std::swap(face.hasLeftEyePosition, face.hasRightEyePosition);
        std::swap(face.leftEyePosition, face.rightEyePosition);
        std::swap(face.leftEyeClosed, face.rightEyeClosed);
    }
    const Rect bounds = picture.rect(face.bounds);
    const FacePoint left = picture.point(face.leftEyePosition), right = picture.point(face.rightEyePosition);
    const bool bothEyes = face.hasLeftEyePosition && face.hasRightEyePosition;
    const auto judged = [selfie](bool value) {
        return selfie ? nlohmann::json(value) : nlohmann::json(nullptr);
    };
    return {
        {"bounds", {{"x", bounds.x}, {"y", bounds.y}, {"width", bounds.width}, {"height", bounds.height}}},
        {"leftEye", pointJson(face.hasLeftEyePosition, left)},
        {"rightEye", pointJson(face.hasRightEyePosition, right)},
        {"mouth", pointJson(face.hasMouthPosition, picture.point(face.mouthPosition))},
        {"leftEyeClosed", judged(face.leftEyeClosed)},
        {"rightEyeClosed", judged(face.rightEyeClosed)},
        {"smile", judged(face.hasSmile)},
        {"angle", bothEyes ? angleJson(left, right) : nlohmann::json(nullptr)}};
}

// Every image is judged alone, by a detector of its own: the selfie call would otherwise judge
// the eyes of a later image against an earlier one's. A selfie picture is upright, as a camera
// films it, and is turned into the selfie screen's buffer first.
nlohmann::json imageJson(const std::string& path, const Image& image, bool selfie) {
    nlohmann::json faces = nlohmann::json::array();
    const PictureCoordinates picture(image, selfie);
    const auto collect = [&](const std::vector<FaceFeature>& found) {
        for (const auto& face : found) faces.push_back(faceJson(face, picture, selfie));
    };
    orvFaceDetector detector;
    if (selfie) detector.recognize(SelfieBuffer::fromUpright(image), collect);
    else detector.recognize(image, false, collect);
    return {{"image", path}, {"faces", faces}};
}

// Why the file cannot be taken, in a line of its own; empty when it can.
std::string refusal(const std::string& path, const std::string& problem) {
    return problem.empty() ? "" : "orvid faces: cannot read an image from '" + path + "': " + problem;
}

int runFaces(const std::vector<std::string>& args) {
    ScanArguments arguments(commandInfo("faces"), ScanArguments::ErrorStyle::problemOnly);
    const auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    const std::vector<std::string>& paths = parsed->files;
    const bool selfie = parsed->flag("--selfie");
    if (paths.empty()) return arguments.usage();
    // Every file is checked from its header before any is decoded; the pictures are then decoded
    // one at a time, each let go once its faces are found, so that many large pictures take the
    // memory of one.
    for (const auto& path : paths) {
        if (const std::string line = refusal(path, pictureProblem(path)); !line.empty()) {
            std::cerr << line << "\n";
            return 1;
        }
    }
    std::string problem;
    if (!orvFaceDetector::modelsReady(&problem)) {
        std::cerr << "orvid faces: " << problem << "\n";
        return 1;
    }

    nlohmann::json output = nlohmann::json::array();
    for (const auto& path : paths) {
        const Image image = Image::fromFile(path, &problem);
        if (image.empty()) {
            std::cerr << refusal(path, problem) << "\n";
            return 1;
        }
        output.push_back(imageJson(path, image, selfie));
    }
    std::cout << PrintedJson::text(output) << "\n";
    return 0;
}

const CommandRegistration facesRegistration("faces", runFaces);

}  // namespace

}  // namespace orvid::cli
