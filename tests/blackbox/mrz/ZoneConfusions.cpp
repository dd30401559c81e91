/*
 * Compares printed zone lines with the recognizer's readings. An edit-distance table aligns each
 * printed line with its closest reading, and a trace back through that table names each
 * substitution, drop and addition. Counts pile up over every frame added.
 */
#include "ZoneConfusions.h"

#include <algorithm>
#include <limits>

namespace orvid::mrzbb {

namespace {

// Spaces and tabs leave readings only, since they are the recognizer's word gaps.
std::string withoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

std::string quoted(char c) { return std::string("'") + c + "'"; }

using Table = std::vector<std::vector<std::size_t>>;

// d[i][j] is the least number of unit-cost edits turning the first i characters of `a` into the
// first j of `b`. It takes (|a|+1)·(|b|+1) cells.
Table editTable(const std::string& a, const std::string& b) {
    Table d(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return d;
}

}  // namespace

std::size_t ZoneConfusions::distance(const std::string& a, const std::string& b) {
    return editTable(a, b)[a.size()][b.size()];
}

std::vector<std::string> ZoneConfusions::edits(const std::string& printed, const std::string& read) {
    const Table d = editTable(printed, read);
    std::vector<std::string> found;
    std::size_t i = printed.size(), j = read.size();
    // Walks back from the end, preferring the diagonal (match or substitution), then a drop, then
    // an addition. "ANNA<<<<<<1" read as "ANNA<<<1" gives three drops. The list is reversed
    // afterwards to follow the line.
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && d[i][j] == d[i - 1][j - 1] + (printed[i - 1] == read[j - 1] ? 0 : 1)) {
            if (printed[i - 1] != read[j - 1])
                found.push_back(std::string(1, printed[i - 1]) + "→" + read[j - 1]);
            --i;
            --j;
        } else if (i > 0 && d[i][j] == d[i - 1][j] + 1) {
            found.push_back(quoted(printed[i - 1]) + " dropped");
            --i;
        } else {
            found.push_back(quoted(read[j - 1]) + " added");
            --j;
        }
    }
    std::reverse(found.begin(), found.end());
    return found;
}

void ZoneConfusions::addFrame(const std::vector<std::string>& printed, const std::vector<std::string>& read) {
    std::vector<std::string> readings;
    for (const auto& line : read) readings.push_back(withoutBlanks(line));
    for (const auto& line : printed) {
        ++compared_;
        // Ties keep the first closest reading, since only a strictly smaller distance replaces it.
        std::size_t best = std::numeric_limits<std::size_t>::max();
        const std::string* closest = nullptr;
        for (const auto& reading : readings) {
            const std::size_t edits = distance(line, reading);
            if (edits < best) {
                best = edits;
                closest = &reading;
            }
        }
        // A reading a third of whose characters differ is another line, or none.
        if (!closest || best * 3 > line.size()) {
            ++missed_;
            continue;
        }
        // An exact line adds no edits.
        if (best == 0) ++exact_;
        for (const auto& edit : edits(line, *closest)) ++counts_[edit];
    }
}

std::vector<std::pair<std::string, int>> ZoneConfusions::mostFrequent(std::size_t count) const {
    std::vector<std::pair<std::string, int>> sorted(counts_.begin(), counts_.end());
    // A stable sort keeps the map's key order among equal counts, so ties come out in alphabetical
    // order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (sorted.size() > count) sorted.resize(count);
    return sorted;
}

}  // namespace orvid::mrzbb
