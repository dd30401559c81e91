#pragma once
#include <map>
#include <string>
#include <vector>

namespace orvid::mrzbb {

// How recognised zone lines differ from the printed ones, character by character: each read line
// is aligned with the printed line it is closest to (least edits), and every substitution ("O→0"),
// dropped character ("'<' dropped") and extra character ("'K' added") is counted.
class ZoneConfusions {
public:
    // One frame: the printed zone lines and the zone-like lines the recognizer gave.
    void addFrame(const std::vector<std::string>& printed, const std::vector<std::string>& read);

    int linesCompared() const { return compared_; }
    int linesExact() const { return exact_; }
    int linesMissed() const { return missed_; }  // printed lines no reading came close to
    // The edits, most frequent first.
    std::vector<std::pair<std::string, int>> mostFrequent(std::size_t count) const;

    // The edits turning `printed` into `read`, in order along the line.
    static std::vector<std::string> edits(const std::string& printed, const std::string& read);
    static std::size_t distance(const std::string& a, const std::string& b);

private:
    int compared_ = 0;
    int exact_ = 0;
    int missed_ = 0;
    std::map<std::string, int> counts_;
};

}  // namespace orvid::mrzbb
