// `orvid faces IMAGE... [--selfie]`: the faces the face detector finds in images, as JSON.
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Command.h"
#include "ScanArguments.h"
#include "platform/Image.h"
#include "platform/face/orvFaceDetector.h"

namespace orvid::cli {

namespace {

nlohmann::json pointJson(bool present, const FacePoint& point) {
    if (!present) return nullptr;
    return {{"x", point.x}, {"y", point.y}};
}

nlohmann::json faceJson(const FaceFeature& face) {
    return {{"bounds",
             {{"x", face.bounds.x},
              {"y", face.bounds.y},
              {"width", face.bounds.width},
              {"height", face.bounds.height}}},
            {"leftEye", pointJson(face.hasLeftEyePosition, face.leftEyePosition)},
            {"rightEye", pointJson(face.hasRightEyePosition, face.rightEyePosition)},
            {"mouth", pointJson(face.hasMouthPosition, face.mouthPosition)},
            {"leftEyeClosed", face.leftEyeClosed},
            {"rightEyeClosed", face.rightEyeClosed},
            {"smile", face.hasSmile},
            {"angle", face.hasFaceAngle ? nlohmann::json(face.faceAngle) : nlohmann::json(nullptr)}};
}

// Every image is judged alone, by a detector of its own: the selfie call would otherwise judge
// the eyes of a later image against an earlier one's.
nlohmann::json imageJson(const std::string& path, const Image& image, bool selfie) {
    nlohmann::json faces = nlohmann::json::array();
    const auto collect = [&faces](const std::vector<FaceFeature>& found) {
        for (const auto& face : found) faces.push_back(faceJson(face));
    };
    orvFaceDetector detector;
    if (selfie) detector.recognize(image, collect);
    else detector.recognize(image, false, collect);
    return {{"image", path}, {"faces", faces}};
}

int runFaces(const std::vector<std::string>& args) {
    ScanArguments arguments(commandInfo("faces"), ScanArguments::ErrorStyle::problemOnly);
    const auto parsed = arguments.parse(args);
    if (!parsed) return arguments.exitStatus();
    const std::vector<std::string>& paths = parsed->files;
    const bool selfie = parsed->flag("--selfie");
    if (paths.empty()) return arguments.usage();
    std::vector<Image> images;
    for (const auto& path : paths) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            std::cerr << "orvid faces: cannot read an image from '" << path << "': no such file\n";
            return 1;
        }
        images.push_back(Image::fromFile(path));
        if (images.back().empty()) {
            std::cerr << "orvid faces: cannot read an image from '" << path << "'\n";
            return 1;
        }
    }
    std::string problem;
    if (!orvFaceDetector::modelsReady(&problem)) {
        std::cerr << "orvid faces: " << problem << "\n";
        return 1;
    }

    nlohmann::json output = nlohmann::json::array();
    for (std::size_t i = 0; i < paths.size(); ++i) output.push_back(imageJson(paths[i], images[i], selfie));
    std::cout << output.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

const CommandRegistration registration("faces", runFaces);

}  // namespace

}  // namespace orvid::cli
