#include "recognition/LetterVote.h"

#include <algorithm>
#include <array>
#include <map>

namespace orvid {

namespace {

// The length most readings have; the fallback's among equally common ones.
std::size_t commonLength(const std::vector<std::string>& readings, const std::string& fallback) {
    std::map<std::size_t, int> counts;
    for (const auto& reading : readings) ++counts[reading.size()];
    std::size_t length = fallback.size();
    int most = counts[length];
    for (const auto& [size, count] : counts)
        if (count > most) {
            most = count;
            length = size;
        }
    return length;
}

}  // namespace

std::string lettersMostReadingsAgreeOn(const std::vector<std::string>& readings,
                                       const std::string& fallback) {
    const std::size_t length = commonLength(readings, fallback);
    std::vector<const std::string*> voters;
    for (const auto& reading : readings)
        if (reading.size() == length) voters.push_back(&reading);
    if (voters.empty()) return fallback;
    std::string settled = fallback.size() == length ? fallback : *voters.front();
    for (std::size_t place = 0; place < length; ++place) {
        std::array<int, 256> votes{};
        for (const std::string* voter : voters) ++votes[static_cast<unsigned char>((*voter)[place])];
        const auto most = std::max_element(votes.begin(), votes.end());
        // A letter alone at the top; a tie keeps the fallback's.
        if (std::count(votes.begin(), votes.end(), *most) == 1)
            settled[place] = static_cast<char>(most - votes.begin());
    }
    return settled;
}

}  // namespace orvid
