/*
 * Decides when repeated readings of one value agree, either as whole values or place by place,
 * with one vote counter shared by both ways.
 */
#include "recognition/LetterVote.h"

#include <map>

namespace orvid {

namespace {

// The choice with the most votes when it is a clear majority.
template <class Choice>
std::optional<Choice> agreedChoice(const std::vector<Choice>& choices, std::size_t agreeing) {
    // A clear majority needs two thirds of the choices, so at most one choice can pass and the
    // map's key order never changes the answer.
    std::map<Choice, std::size_t> votes;
    for (const auto& choice : choices) ++votes[choice];
    for (const auto& [choice, count] : votes)
        if (isClearMajority(count, choices.size(), agreeing)) return choice;
    return std::nullopt;
}

}  // namespace

bool isClearMajority(std::size_t votes, std::size_t voters, std::size_t agreeing) {
    // Example with agreeing 2: 3 alike of 4 gives 3 >= 2 and 9 >= 8, agreed; 2 of 3 gives 6 >= 6,
    // agreed; 2 of 4 gives 6 < 8, not agreed.
    return votes >= agreeing && votes * 3 >= voters * 2;
}

std::optional<std::string> valueReadingsAgreeOn(const std::vector<std::string>& readings,
                                                std::size_t agreeing) {
    return agreedChoice(readings, agreeing);
}

std::optional<std::string> lettersReadingsAgreeOn(const std::vector<std::string>& readings,
                                                  std::size_t agreeing) {
    std::vector<std::size_t> lengths;
    for (const auto& reading : readings) lengths.push_back(reading.size());
    // Readings of another length are dropped rather than aligned, and the letter votes below count
    // only the readings that remain; no readings gives no length and nothing.
    const auto length = agreedChoice(lengths, agreeing);
    if (!length) return std::nullopt;
    std::vector<const std::string*> voters;
    for (const auto& reading : readings)
        if (reading.size() == *length) voters.push_back(&reading);
    std::string settled(*length, ' ');
    for (std::size_t place = 0; place < *length; ++place) {
        std::vector<char> letters;
        for (const std::string* voter : voters) letters.push_back((*voter)[place]);
        // Example with agreeing 2: MOHAMMED, MOHAMRED and MOHAMMED give M, R and M at place 5, so
        // M wins 2 of 3; one place without such a majority fails the whole value.
        const auto letter = agreedChoice(letters, agreeing);
        if (!letter) return std::nullopt;
        settled[place] = *letter;
    }
    return settled;
}

}  // namespace orvid
