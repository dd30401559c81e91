#pragma once
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BlackboxSet.h"
#include "ZoneConfusions.h"

namespace orvid::mrzbb {

struct Rate {
    int passed = 0;
    int total = 0;
    double share() const { return total ? static_cast<double>(passed) / total : 1.0; }
};

// The pass-rate table of a run: per page and variant, per kind of zone (clean / degraded), the
// zone lines read exactly and the characters that went wrong, and the time spent per frame.
class BlackboxReport {
public:
    BlackboxReport(std::vector<Item> items, std::vector<nlohmann::json> results)
        : items_(std::move(items)), results_(std::move(results)) {}

    void print(std::ostream& out, const std::string& heading) const;

    Rate rateOf(const std::string& kind, bool degraded) const;  // kind "" is every kind
    std::vector<std::string> kinds() const;
    // The kinds (and "all") whose clean or degraded rate is below its least share, in words.
    std::vector<std::string> below(double minClean, double minDegraded) const;
    ZoneConfusions confusions() const;

private:
    void printPages(std::ostream& out) const;
    void printFailures(std::ostream& out) const;
    void printRates(std::ostream& out) const;
    void printZoneLines(std::ostream& out) const;
    void printTilts(std::ostream& out) const;
    void printTimes(std::ostream& out) const;

    std::vector<Item> items_;
    std::vector<nlohmann::json> results_;
};

}  // namespace orvid::mrzbb
