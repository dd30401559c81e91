#include "BlackboxReport.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <set>
#include <sstream>

namespace orvid::mrzbb {

using nlohmann::json;

namespace {

std::string padded(const std::string& text, std::size_t width) {
    // Characters, not bytes: the arrows of the confusions are three bytes long.
    std::size_t length = 0;
    for (unsigned char c : text) length += (c & 0xC0) != 0x80;
    return text + std::string(width > length ? width - length : 1, ' ');
}

std::string percent(const Rate& rate) {
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d (%.0f %%)", rate.passed, rate.total, 100.0 * rate.share());
    return text;
}

std::string seconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    return text;
}

std::string cell(const json& result) {
    const int frames = result.value("framesOffered", 0);
    if (result.value("passed", false)) {
        const std::string verdict = result.value("verdict", "");
        if (verdict == "refused") return "refused, " + std::to_string(frames) + " fr";
        return "pass " + std::to_string(frames) + " fr " + seconds(result.value("settledMs", 0.0));
    }
    return "FAIL " + result.value("verdict", std::string("?")) + " (" + std::to_string(frames) + " fr)";
}

std::vector<std::string> variantsOf(const std::vector<Item>& items) {
    std::vector<std::string> variants;
    for (const auto& item : items)
        if (std::find(variants.begin(), variants.end(), item.variant) == variants.end())
            variants.push_back(item.variant);
    return variants;
}

}  // namespace

std::vector<std::string> BlackboxReport::kinds() const {
    std::vector<std::string> kinds;
    for (const auto& item : items_)
        if (std::find(kinds.begin(), kinds.end(), item.expected.kind) == kinds.end())
            kinds.push_back(item.expected.kind);
    return kinds;
}

Rate BlackboxReport::rateOf(const std::string& kind, bool degraded) const {
    Rate rate;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].degraded() != degraded || (!kind.empty() && items_[i].expected.kind != kind)) continue;
        ++rate.total;
        if (results_[i].value("passed", false)) ++rate.passed;
    }
    return rate;
}

std::vector<std::string> BlackboxReport::below(double minClean, double minDegraded) const {
    std::vector<std::string> failing;
    std::vector<std::string> groups = kinds();
    groups.push_back("");
    for (const auto& kind : groups) {
        const std::string name = kind.empty() ? "all" : kind;
        const Rate clean = rateOf(kind, false), degraded = rateOf(kind, true);
        if (clean.total && clean.share() < minClean) failing.push_back(name + " clean " + percent(clean));
        if (degraded.total && degraded.share() < minDegraded)
            failing.push_back(name + " degraded " + percent(degraded));
    }
    return failing;
}

ZoneConfusions BlackboxReport::confusions() const {
    ZoneConfusions confusions;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!results_[i].contains("frames")) continue;
        for (const auto& frame : results_[i]["frames"])
            confusions.addFrame(items_[i].expected.zoneLines,
                                frame.value("lines", std::vector<std::string>{}));
    }
    return confusions;
}

void BlackboxReport::print(std::ostream& out, const std::string& heading) const {
    out << "\n" << heading << "\n\n";
    printPages(out);
    printFailures(out);
    printRates(out);
    printZoneLines(out);
    printTilts(out);
    printTimes(out);
}

void BlackboxReport::printPages(std::ostream& out) const {
    const auto variants = variantsOf(items_);
    out << padded("page", 24) << padded("type", 8);
    for (const auto& variant : variants) out << padded(variant, 26);
    out << "\n";
    std::string page;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].pageId != page) {
            if (!page.empty()) out << "\n";
            page = items_[i].pageId;
            out << padded(page, 24)
                << padded(items_[i].expected.documentType + (items_[i].expected.accepted ? "" : "*"), 8);
        }
        out << padded(cell(results_[i]), 26);
    }
    out << "\n(* a zone no document side accepts: it passes when the zone is read and refused)\n";
}

void BlackboxReport::printFailures(std::ostream& out) const {
    bool any = false;
    std::set<std::string> noted;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (results_[i].value("passed", false)) continue;
        if (!any) out << "\nwhy items failed:\n";
        any = true;
        out << "  " << padded(items_[i].name(), 24) << results_[i].value("problem", std::string()) << "\n";
        if (!items_[i].expected.note.empty() && noted.insert(items_[i].pageId).second)
            out << "  " << padded("", 24) << "(" << items_[i].expected.note << ")\n";
    }
}

void BlackboxReport::printRates(std::ostream& out) const {
    out << "\npass rate by kind        clean                degraded (clips)\n";
    std::vector<std::string> groups = kinds();
    groups.push_back("");
    for (const auto& kind : groups)
        out << "  " << padded(kind.empty() ? "all" : kind, 22) << padded(percent(rateOf(kind, false)), 21)
            << percent(rateOf(kind, true)) << "\n";
}

void BlackboxReport::printZoneLines(std::ostream& out) const {
    const ZoneConfusions found = confusions();
    out << "\nzone lines over all frames: " << found.linesExact() << " of " << found.linesCompared()
        << " read exactly, " << found.linesMissed() << " not found\n";
    const auto frequent = found.mostFrequent(16);
    if (frequent.empty()) return;
    out << "most frequent errors (printed→read):";
    int column = 0;
    for (const auto& [edit, count] : frequent) {
        out << (column++ % 6 == 0 ? "\n  " : "   ") << edit << " ×" << count;
    }
    out << "\n";
}

// Perspective and rotation lean the zone's lines: how the clips fare by the page's tilt.
void BlackboxReport::printTilts(std::ostream& out) const {
    struct Band {
        const char* name;
        double below;
        Rate rate;
    };
    std::vector<Band> bands = {
        {"under 1°", 1, {}}, {"1° to 2°", 2, {}}, {"2° to 3°", 3, {}}, {"3° and more", 1e9, {}}};
    bool any = false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!results_[i].contains("tiltDegrees") || !items_[i].expected.note.empty()) continue;
        const double tilt = results_[i]["tiltDegrees"].get<double>();
        for (auto& band : bands)
            if (tilt < band.below) {
                ++band.rate.total;
                band.rate.passed += results_[i].value("passed", false);
                any = true;
                break;
            }
    }
    if (!any) return;
    out << "\nclips by the tilt of the page (pages readable by design):";
    for (const auto& band : bands)
        out << "  " << band.name << " " << (band.rate.total ? percent(band.rate) : std::string("-")) << ";";
    out << "\n";
}

void BlackboxReport::printTimes(std::ostream& out) const {
    out << "\nprocessing time                 ms per frame    settled after (passing accepted items)\n";
    for (const auto& variant : variantsOf(items_)) {
        double frameMs = 0, settledMs = 0;
        int frames = 0, settled = 0, settledFrames = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].variant != variant) continue;
            for (const auto& frame : results_[i].value("frames", json::array())) {
                frameMs += frame.value("ms", 0.0);
                ++frames;
            }
            if (results_[i].value("verdict", std::string()) == "read") {
                settledMs += results_[i].value("settledMs", 0.0);
                settledFrames += results_[i].value("framesOffered", 0);
                ++settled;
            }
        }
        std::ostringstream line;
        line << std::fixed << std::setprecision(0) << (frames ? frameMs / frames : 0.0);
        out << "  " << padded(variant, 30) << padded(line.str(), 16);
        if (settled) {
            std::ostringstream mean;
            mean << std::fixed << std::setprecision(1) << static_cast<double>(settledFrames) / settled
                 << " frames, " << std::setprecision(2) << settledMs / settled / 1000.0 << " s on average";
            out << mean.str();
        } else {
            out << "-";
        }
        out << "\n";
    }
}

}  // namespace orvid::mrzbb
