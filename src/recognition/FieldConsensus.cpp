#include "recognition/FieldConsensus.h"

#include <algorithm>
#include <optional>
#include <set>

#include "core/StringMetrics.h"
#include "recognition/LetterVote.h"

namespace orvid {

namespace {

using Readings = std::vector<FieldsInformationPtr>;

std::string trimmed(const std::string& text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// What one reading gives a field: its value, and its lines for a field printed over several.
struct Vote {
    std::size_t reading = 0;
    std::string value;
    std::vector<std::string> lines;
};

std::vector<Vote> votesOn(const Readings& readings, const std::string& name) {
    std::vector<Vote> votes;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const FieldsInformation& reading = *readings[i];
        const auto value = reading.getFieldInfoByKey(name);
        if (!value || trimmed(*value).empty() || reading.isCutShort(name) || reading.isMisread(name))
            continue;
        Vote vote{i, *value, {}};
        const auto lines = reading.fieldLines.find(name);
        for (const auto& line : lines == reading.fieldLines.end() ? std::vector{*value} : lines->second)
            if (!trimmed(line).empty()) vote.lines.push_back(trimmed(line));
        votes.push_back(std::move(vote));
    }
    return votes;
}

// A choice given by some readings, each choice with the reading that gave it.
using Choices = std::vector<std::pair<std::size_t, std::string>>;

using Agreement = std::optional<std::string> (*)(const std::vector<std::string>&, std::size_t);

// What the first run of readings (the first `from` at least) whose choices agree settles on.
std::optional<std::string> firstAgreement(const Choices& choices, std::size_t readings, std::size_t from,
                                          std::size_t agreeing, Agreement agree) {
    for (std::size_t end = std::max<std::size_t>(from, 1); end <= readings; ++end) {
        std::vector<std::string> run;
        for (const auto& [reading, choice] : choices)
            if (reading < end) run.push_back(choice);
        if (auto agreed = agree(run, agreeing)) return agreed;
    }
    return std::nullopt;
}

// Whether `shorter` is `longer` with one character lost.
bool lostOneCharacter(const std::string& shorter, const std::string& longer) {
    if (shorter.size() + 1 != longer.size()) return false;
    std::size_t same = 0;
    while (same < shorter.size() && shorter[same] == longer[same]) ++same;
    return shorter.compare(same, std::string::npos, longer, same + 1) == 0;
}

// The lines that vote: a frame merges two narrow letters into one (HASSAN II read HASSAN I) far
// more often than it splits one, so a line that is another, given by enough readings, with a letter
// lost does not vote against it, as a reading that lost a line does not.
std::vector<std::string> votingLines(const std::vector<std::string>& lines, std::size_t agreeing) {
    std::vector<std::string> voting;
    for (const auto& line : lines) {
        const bool lostALetter = std::any_of(lines.begin(), lines.end(), [&](const std::string& other) {
            return lostOneCharacter(line, other) &&
                   static_cast<std::size_t>(std::count(lines.begin(), lines.end(), other)) >= agreeing;
        });
        if (!lostALetter) voting.push_back(line);
    }
    return voting;
}

// One line of a field printed over several: what the readings in hand agree on, else what the
// first run of readings agreed on while it is still read more often than any other line. Frames of
// one clip split on a slip (HASSAN II and I read alike often), or share one early on (HASSAN IL on
// the first two frames): all the readings settle the one, and outvote the other.
std::optional<std::string> agreedLine(const Choices& choices, std::size_t readings,
                                      const FieldConsensus::Rules& rules) {
    std::vector<std::string> lines;
    for (const auto& choice : choices) lines.push_back(choice.second);
    const std::vector<std::string> voting = votingLines(lines, rules.agreeing);
    if (auto agreed = valueReadingsAgreeOn(voting, rules.agreeing)) return agreed;
    const auto first = firstAgreement(choices, readings, rules.from, rules.agreeing, valueReadingsAgreeOn);
    if (!first) return std::nullopt;
    const auto given = std::count(voting.begin(), voting.end(), *first);
    for (const auto& other : voting)
        if (other != *first && std::count(voting.begin(), voting.end(), other) >= given) return std::nullopt;
    return first;
}

// Line by line, each among the readings that reach it, once enough readings give the field; the
// value ends at the last line any reading reaches.
std::optional<std::string> agreedLines(const std::vector<Vote>& votes, std::size_t readings,
                                       const FieldConsensus::Rules& rules) {
    if (votes.size() < rules.linesEndAfter) return std::nullopt;
    std::size_t lineCount = 0;
    for (const auto& vote : votes) lineCount = std::max(lineCount, vote.lines.size());
    std::string settled;
    for (std::size_t line = 0; line < lineCount; ++line) {
        Choices choices;
        for (const auto& vote : votes)
            if (vote.lines.size() > line) choices.emplace_back(vote.reading, vote.lines[line]);
        const auto agreed = agreedLine(choices, readings, rules);
        if (!agreed) return std::nullopt;
        settled += (line ? " " : "") + *agreed;
    }
    return settled;
}

// Among the values a check digit confirmed, the one most like every reading's value.
std::optional<std::string> confirmedValue(const Readings& readings, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& reading : readings)
        if (auto value = reading->getFieldInfoByKey(name)) values.push_back(*value);
    std::optional<std::string> best;
    double bestScore = -1;
    for (const auto& reading : readings) {
        if (!reading->isConfirmedByCheckDigit(name)) continue;
        const std::string value = reading->getFieldInfoByKey(name).value_or("");
        const StringMetrics metric(value);
        double score = 0;
        for (const auto& other : values) score += metric.distance(other);
        if (score > bestScore) {
            bestScore = score;
            best = value;
        }
    }
    return best;
}

std::set<std::string> namesOf(const Readings& readings) {
    std::set<std::string> names;
    for (const auto& reading : readings)
        for (const auto& name : reading->getFieldsName()) names.insert(name);
    return names;
}

bool anyReading(const Readings& readings, bool (FieldsInformation::*test)(const std::string&) const,
                const std::string& name) {
    return std::any_of(readings.begin(), readings.end(),
                       [&](const FieldsInformationPtr& reading) { return ((*reading).*test)(name); });
}

}  // namespace

FieldConsensus::Settlement FieldConsensus::settle(const Readings& readings, const Rules& rules) {
    Settlement settlement;
    for (const std::string& name : namesOf(readings)) {
        if (auto confirmed = confirmedValue(readings, name)) {
            settlement.settled->addFieldInfo(name, *confirmed);
            continue;
        }
        const std::vector<Vote> votes = votesOn(readings, name);
        if (votes.empty()) {
            // Read empty on every reading: nothing is there. Seen cut short or misread: something
            // unread is.
            if (anyReading(readings, &FieldsInformation::isCutShort, name) ||
                anyReading(readings, &FieldsInformation::isMisread, name))
                settlement.inDoubt.push_back(name);
            else settlement.settled->addFieldInfo(name, "");
            continue;
        }
        std::optional<std::string> agreed;
        if (anyReading(readings, &FieldsInformation::isMultiLine, name)) {
            agreed = agreedLines(votes, readings.size(), rules);
        } else {
            Choices values;
            for (const auto& vote : votes) values.emplace_back(vote.reading, vote.value);
            const bool byLetter = anyReading(readings, &FieldsInformation::settlesLetterByLetter, name);
            agreed = byLetter ? firstAgreement(values, readings.size(), rules.from, rules.agreeingByLetter,
                                               lettersReadingsAgreeOn)
                              : firstAgreement(values, readings.size(), rules.from, rules.agreeing,
                                               valueReadingsAgreeOn);
        }
        if (agreed) settlement.settled->addFieldInfo(name, *agreed);
        else settlement.inDoubt.push_back(name);
    }
    return settlement;
}

}  // namespace orvid
