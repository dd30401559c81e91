/*
 * Reads one item as a camera session would. A clip is filmed with orvid-docgen, its first frames
 * only at first. The frames are offered to a DocumentReadSession one by one until it finishes or
 * stalls. Each frame's time, outcome and zone-like recognizer lines are logged. The fields read
 * are then judged against the expectation into one JSON answer. Frames, parameter store and docgen
 * log all live in the item's own scratch folder.
 */
#include "ItemReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "../common/ConfiguredChecks.h"
#include "ZoneModelChoice.h"
#include "catalog/ReaderCatalog.h"
#include "platform/image/Image.h"
#include "recognition/DocumentReadSession.h"
#include "recognition/OcrContext.h"
#include "support/ChildProcess.h"

namespace orvid::mrzbb {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The lines a zone could be made of: a reading with at least this many zone characters.
constexpr std::size_t kZoneLikeLength = 20;

std::string outcomeName(DocumentReadSession::FrameOutcome outcome) {
    using O = DocumentReadSession::FrameOutcome;
    switch (outcome) {
        case O::finished: return "finished";
        case O::noDocument: return "no zone";
        case O::detected: return "detected";
        case O::read: return "read";
        case O::accepted: return "accepted";
        case O::outOfTime: return "out of time";
        case O::stalled: return "stalled";
    }
    return "?";
}

// Only ASCII capitals, digits and '<' count.
bool isZoneCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '<'; }

// Keeps readings with at least 20 zone characters and a '<'. "PASSPORT / PASSEPORT" has 17 and no
// '<', so it is dropped.
std::vector<std::string> zoneLikeLines(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const auto& line : lines) {
        const auto count = std::count_if(line.begin(), line.end(), isZoneCharacter);
        if (static_cast<std::size_t>(count) >= kZoneLikeLength && line.find('<') != std::string::npos)
            kept.push_back(line);
    }
    return kept;
}

// Lists missing, differing and unexpected keys, each ending in ';', and is empty only when both
// maps are equal. Expected mrz_type "P" read as "V" gives ` mrz_type "V" for "P";`.
std::string differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& read) {
    std::string text;
    for (const auto& [key, value] : expected) {
        auto it = read.find(key);
        if (it == read.end()) text += " " + key + " missing;";
        else if (it->second != value) text += " " + key + " \"" + it->second + "\" for \"" + value + "\";";
    }
    for (const auto& [key, value] : read)
        if (!expected.count(key)) text += " " + key + " \"" + value + "\" not expected;";
    return text;
}

// How far the page's bottom edge leans in the clip's first frame, in degrees (docgen writes the
// page's corners into clip.json); 0 when unknown.
double tiltOf(const fs::path& clipFile) {
    std::ifstream in(clipFile);
    const json clip = json::parse(in, nullptr, false);
    if (!clip.is_object() || !clip.contains("frames") || clip["frames"].empty()) return 0;
    const json& corners = clip["frames"][0].value("corners", json::array());
    // Corners 3 and 2 form the bottom edge. With corner 3 at (100, 500) and corner 2 at (900,
    // 540), atan2(40, 800) gives about 2.86 degrees.
    if (corners.size() != 4) return 0;
    const double dx = corners[2][0].get<double>() - corners[3][0].get<double>();
    const double dy = corners[2][1].get<double>() - corners[3][1].get<double>();
    return std::abs(std::atan2(dy, dx)) * 180.0 / M_PI;
}

// Filming costs more than reading, and a clip is mostly read within its first few frames: the
// first ones are filmed on their own, the whole clip only when the reading goes on. docgen draws a
// clip's frames one after another from its seed, so a shorter clip is the start of the longer one.
constexpr int kFirstFilmed = 6;

// The clip's first `count` frames, made by orvid-docgen into the scratch folder; empty with
// `error` set on failure.
std::vector<fs::path> filmedFrames(const Item& item, const ReadSettings& settings, int count,
                                   std::string& error) {
    const fs::path folder = settings.workFolder / "frames";
    // Emptied first, so PNGs from an earlier item or an earlier, shorter filming cannot mix in.
    fs::remove_all(folder);
    ClipRecipe recipe = *item.clip;
    recipe.frames = count;
    std::vector<std::string> argv{settings.docgen.string(), "clip", "--image",
                                  item.page.string(),       "-o",   folder.string() + "/"};
    const auto options = recipe.arguments(item.pageId);
    argv.insert(argv.end(), options.begin(), options.end());
    // The offscreen Qt platform lets docgen run without a display.
    const auto made =
        orvid::testing::runChild(argv, orvid::testing::ChildOptions()
                                           .set("QT_QPA_PLATFORM", "offscreen")
                                           .errorInto((settings.workFolder / "docgen.log").string()));
    if (made.exitStatus != 0) {
        error = "orvid-docgen clip failed (see " + (settings.workFolder / "docgen.log").string() + ")";
        return {};
    }
    std::vector<fs::path> frames;
    // Only .png files are frames (clip.json is skipped), taken in file-name order.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") frames.push_back(entry.path());
    std::sort(frames.begin(), frames.end());
    if (frames.empty()) error = "orvid-docgen made no frames";
    return frames;
}

}  // namespace

json readItem(const Item& item, const ReadSettings& settings) {
    // settledMs stays null unless the session finishes.
    json answer{{"item", item.name()},    {"passed", false},      {"framesOffered", 0},
                {"processingMs", 0.0},    {"settledMs", nullptr}, {"fields", json::object()},
                {"frames", json::array()}};
    // Records the verdict and problem and returns a copy of the answer so far, which still has
    // "passed" false.
    auto fail = [&answer](const std::string& verdict, const std::string& problem) {
        answer["verdict"] = verdict;
        answer["problem"] = problem;
        return answer;
    };

    fs::create_directories(settings.workFolder / "documents");
    ::setenv("ORVID_DOCUMENTS_DIR", (settings.workFolder / "documents").c_str(), 1);
    if (const auto problem = blackbox::storeSandboxConfiguration(settings.sourceDirectory); !problem.empty())
        return fail("error", problem);
    auto recorder = installRecordingRecognizers(settings.recognizer);

    std::vector<fs::path> frames;
    const int clipFrames = item.clip ? item.clip->frames : 0;
    if (item.clip) {
        std::string error;
        // A 24-frame clip is filmed as 6 frames first; a 5-frame clip is filmed whole.
        frames = filmedFrames(item, settings, std::min(kFirstFilmed, clipFrames), error);
        if (frames.empty()) return fail("error", error);
        answer["tiltDegrees"] = tiltOf(settings.workFolder / "frames" / "clip.json");
    }

    DocumentReadSession::Options options;
    options.documentType = item.expected.documentType;
    options.activeChecks = blackbox::configuredChecks(options.documentType);
    if (!options.activeChecks) return fail("error", "no configured service reads " + options.documentType);
    options.frameTimeout = std::chrono::minutes(10);
    std::shared_ptr<IdentityOcrizer> reader;
    // Keeps the reader the session makes, so the latest reading's fields can be compared on every
    // frame; `reader` is declared before the session and outlives it.
    options.readerFactory = [&reader](const ReaderChoice& choice) {
        reader = ReaderCatalog::makeReader(choice);
        return reader;
    };
    DocumentReadSession session(options);
    // A still page stands for a camera held still: offered as often as readings are needed.
    if (!item.clip)
        frames.assign(static_cast<std::size_t>(std::max<std::int64_t>(session.quota(), 1)), item.page);
    // For a clip this is the recipe's full frame count, even while only the first frames exist.
    answer["framesAvailable"] = item.clip ? static_cast<std::size_t>(clipFrames) : frames.size();

    bool zoneReadOnce = false;
    double processingMs = 0;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const fs::path path = frames[index];
        const Image frame = Image::fromFile(path.string());
        if (frame.empty()) return fail("error", "cannot read " + path.string());
        const auto start = std::chrono::steady_clock::now();
        const auto outcome = session.offerFrame(frame);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        processingMs += ms;
        answer["framesOffered"] = answer["framesOffered"].get<int>() + 1;
        // There are no fields before the session has made a reader; the comparison is exact map
        // equality.
        const auto readerFields =
            reader ? reader->fieldsResult->fieldsInformation : std::map<std::string, std::string>{};
        zoneReadOnce = zoneReadOnce || readerFields == item.expected.fields;
        answer["frames"].push_back(
            {{"ms", ms}, {"outcome", outcomeName(outcome)}, {"lines", zoneLikeLines(recorder->lastLines())}});
        if (outcome == DocumentReadSession::FrameOutcome::stalled) break;
        // settledMs sums only the time spent in offerFrame, not filming or image loading.
        if (session.finished()) {
            answer["settledMs"] = processingMs;
            break;
        }
        // After the last of the first filmed frames, the whole clip is filmed. The shorter clip is
        // its start, so the loop goes on at the next index: for 24 frames, index 6 follows index 5
        // in the new list.
        if (index + 1 == frames.size() && item.clip && static_cast<int>(frames.size()) < clipFrames) {
            std::string error;
            frames = filmedFrames(item, settings, clipFrames, error);
            if (frames.size() != static_cast<std::size_t>(clipFrames))
                return fail("error", error.empty() ? "orvid-docgen made too few frames" : error);
        }
    }
    answer["processingMs"] = processingMs;
    if (!settings.keepFrames) fs::remove_all(settings.workFolder / "frames");

    // A stall is judged before anything else.
    if (session.stalled()) return fail("stalled", "the reader did not answer in time");
    if (!item.expected.accepted) {
        // Settling on a zone no side accepts is a failure; a refusal passes only if that zone was
        // read exactly on some frame.
        if (session.finished()) {
            for (const auto& [key, value] : session.result()->documentFields()) answer["fields"][key] = value;
            return fail("taken", "a zone no side accepts settled the side");
        }
        if (!zoneReadOnce)
            return fail("not read", "the zone was never read exactly, so its refusal shows nothing");
        answer["passed"] = true;
        answer["verdict"] = "refused";
        answer["problem"] = "";
        return answer;
    }
    if (!session.finished()) {
        const auto reports = session.reports();
        // The last report explains the failure in terms of the session's quota.
        return fail("not read", reports.empty() ? "no side" : reports.back().failure(session.quota()));
    }
    const auto fields = session.result()->documentFields();
    for (const auto& [key, value] : fields) answer["fields"][key] = value;
    // Extra fields fail the item as well as missing or wrong ones.
    const std::string wrong = differences(item.expected.fields, fields);
    if (!wrong.empty()) return fail("wrong", wrong);
    answer["passed"] = true;
    answer["verdict"] = "read";
    answer["problem"] = "";
    return answer;
}

}  // namespace orvid::mrzbb
