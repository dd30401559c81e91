// The settling of a side's fields on tables of readings as frames of real footage give them: a
// minority misread, readings split evenly, a line lost on most frames, letters misread here and
// there, values confirmed by check digits, fields some readings lack.
#include <gtest/gtest.h>

#include "recognition/FieldConsensus.h"

namespace orvid::field_consensus_test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

FieldsInformationPtr reading(const Fields& fields) {
    auto map = std::make_shared<FieldsInformation>();
    for (const auto& [key, value] : fields) map->addFieldInfo(key, value);
    return map;
}

std::vector<FieldsInformationPtr> readingsOf(const std::vector<Fields>& table) {
    std::vector<FieldsInformationPtr> readings;
    for (const auto& fields : table) readings.push_back(reading(fields));
    return readings;
}

// "value" when settled, "?" when in doubt, "-" when not a field at all.
std::string outcome(const FieldConsensus::Settlement& settlement, const std::string& key) {
    if (auto value = settlement.settled->getFieldInfoByKey(key)) return *value;
    for (const auto& doubtful : settlement.inDoubt)
        if (doubtful == key) return "?";
    return "-";
}

FieldConsensus::Rules quotaOf(std::size_t quota) {
    FieldConsensus::Rules rules;
    rules.agreeing = std::min(quota, FieldConsensus::kAgreeing);
    rules.agreeingByLetter = std::min(quota, FieldConsensus::kAgreeingByLetter);
    rules.from = quota;
    return rules;
}

TEST(FieldConsensus, AFieldSettlesOnlyWhereItsReadingsAgree) {
    struct Case {
        const char* what;
        std::size_t quota;
        std::vector<std::string> values;  // one reading each, "" for a reading without the field
        std::string settled;
    };
    const Case cases[] = {
        {"three alike", 3, {"KHADIJA ALAOUI", "KHADIJA ALAOUI", "KHADIJA ALAOUI"}, "KHADIJA ALAOUI"},
        {"a minority misread", 3, {"JA765432", "A765432", "JA765432"}, "JA765432"},
        // The most central of these readings is JA765432, with two readings of four.
        {"two of four is no agreement", 3, {"JA765432", "A765432", "YA765432", "JA765432"}, "?"},
        // The front clip blurred: the J lost on half the frames, read Y on a quarter.
        {"a misread as frequent as the right reading",
         3,
         {"A765432", "JA765432", "YA765432", "A765432", "YA765432", "A765432", "YA765432", "JA765432"},
         "?"},
        {"alike but short of two thirds",
         3,
         {"456/1979", "456/1978", "458/1979", "456/1979", "456/1978"},
         "?"},
        {"settled on the first readings that agree, whatever follows",
         3,
         {"MOHAMED", "MOHAMED", "MOHAMFD", "MOHAMFD", "MOHAMFD", "MOHAMFD"},
         "MOHAMED"},
        {"readings without the field do not vote", 3, {"MOHAMED", "", "MOHAMFD", "", "MOHAMED"}, "MOHAMED"},
        {"one value is no agreement", 3, {"MOHAMED", "", ""}, "?"},
        {"a service asking for one reading takes it", 1, {"MOHAMED"}, "MOHAMED"},
        {"two readings asked for must both agree", 2, {"MOHAMED", "MOHAMFD"}, "?"},
    };
    for (const Case& c : cases) {
        std::vector<Fields> table;
        for (const auto& value : c.values)
            table.push_back(value.empty() ? Fields{} : Fields{{"name", value}});
        EXPECT_EQ(outcome(FieldConsensus::settle(readingsOf(table), quotaOf(c.quota)), "name"), c.settled)
            << c.what;
    }
}

TEST(FieldConsensus, EmptyValuesVoteForNothing) {
    // Held empty by every reading: nothing is printed there, and nothing is guessed.
    auto empty = FieldConsensus::settle(readingsOf({{{"cin_id", ""}}, {{"cin_id", ""}}, {{"cin_id", ""}}}),
                                        quotaOf(3));
    EXPECT_EQ(outcome(empty, "cin_id"), "");
    EXPECT_TRUE(empty.inDoubt.empty());
    auto mixed = FieldConsensus::settle(
        readingsOf({{{"sex", ""}}, {{"sex", "F"}}, {{"sex", " "}}, {{"sex", "F"}}, {{"sex", "F"}}}),
        quotaOf(3));
    EXPECT_EQ(outcome(mixed, "sex"), "F");
}

TEST(FieldConsensus, FieldsAreSettledEachOnItsOwn) {
    const auto settlement = FieldConsensus::settle(readingsOf({{{"last_name", "BENNANI"}, {"sex", "F"}},
                                                               {{"last_name", "BENNANL"}, {"sex", "F"}},
                                                               {{"last_name", "BENNAN1"}, {"sex", "F"}},
                                                               {{"late", "only here"}}}),
                                                   quotaOf(3));
    EXPECT_EQ(outcome(settlement, "sex"), "F");
    EXPECT_EQ(outcome(settlement, "last_name"), "?");
    EXPECT_EQ(outcome(settlement, "late"), "?");  // a field the first reading lacks is settled too
    EXPECT_EQ(settlement.inDoubt, (std::vector<std::string>{"last_name", "late"}));
}

// A zone's numbers and dates are confirmed by their check digits: the confirmed value wins,
// however many readings failed their check digits on another.
TEST(FieldConsensus, AValueItsCheckDigitConfirmsSettlesAtOnce) {
    auto zone = [](const std::string& number, bool confirmed) {
        auto fields = reading({{"document_number", number}, {"nationality", "MAR"}});
        fields->checkedFields.insert("document_number");
        if (!confirmed) fields->unconfirmedFields.insert("document_number");
        return fields;
    };
    struct Case {
        const char* what;
        std::vector<FieldsInformationPtr> readings;
        std::string settled;
    };
    const Case cases[] = {
        {"one confirmed among failing ones",
         {zone("UZ482I736", false), zone("UZ482I736", false), zone("UZ4821736", true)},
         "UZ4821736"},
        // Two values hold the same check digit (U and 0 weigh alike): the one most like the others.
        {"the confirmed value most like the readings",
         {zone("0Z4821736", true), zone("UZ4821736", true), zone("UZ4821736", true)},
         "UZ4821736"},
        {"none confirmed: the readings must agree",
         {zone("UZ482I736", false), zone("UZ4821736", false), zone("UZ48Z1736", false)},
         "?"},
        {"a single confirmed reading", {zone("UZ4821736", true)}, "UZ4821736"},
    };
    for (const Case& c : cases) {
        const auto settlement = FieldConsensus::settle(c.readings, quotaOf(3));
        EXPECT_EQ(outcome(settlement, "document_number"), c.settled) << c.what;
        // The nationality has no check digit: its readings must agree like any printed field's.
        EXPECT_EQ(outcome(settlement, "nationality"), c.readings.size() >= 2 ? "MAR" : "?") << c.what;
    }
}

// A blurred passport's personal number: the B read 8 on every frame, which its own check digit
// refuses. A value its check digit refuses is misread, however many frames agree on it.
TEST(FieldConsensus, AValueItsOwnCheckDigitRefusesGivesNoValue) {
    auto zone = [](const std::string& number, bool holds) {
        auto fields = reading({{"cin_id", number}});
        fields->checkedFields.insert("cin_id");
        if (!holds) {
            fields->unconfirmedFields.insert("cin_id");
            fields->misreadFields.insert("cin_id");
        }
        return fields;
    };
    EXPECT_EQ(
        outcome(FieldConsensus::settle(
                    {zone("8K382716", false), zone("8K382716", false), zone("8K382716", false)}, quotaOf(3)),
                "cin_id"),
        "?");
    EXPECT_EQ(
        outcome(FieldConsensus::settle(
                    {zone("8K382716", false), zone("8K382716", false), zone("BK382716", true)}, quotaOf(3)),
                "cin_id"),
        "BK382716");
}

// The passport's given names as the re-framed bundled clips read them: frames misread different
// letters, and some the same ones.
TEST(FieldConsensus, NamesInAZoneAgreeLetterByLetter) {
    struct Case {
        const char* what;
        std::vector<std::string> readings;
        std::string settled;
        std::string settledWhole;  // the same readings, unmarked
    };
    const Case cases[] = {
        {"every letter agreed on by three",
         {"MOHAMRED AMINE", "MO AMMES AMINE", "MOHAMMED AMTNE", "MOHAMMED AMINE"},
         "MOHAMMED AMINE",
         "?"},
        // Two of the first three frames of the clip scaled to 480p lose the H and read D as S.
        {"a slip two frames of three share",
         {"MO AMMES AMINE", "MOHAMMED AMINE", "RO AMMES AHINE"},
         "?",
         "?"},
        {"then outvoted",
         {"MO AMMES AMINE", "MOHAMMED AMINE", "RO AMMES AHINE", "MOHAMHED AMINE", "MOHAMMED AMINE",
          "MOHAMMED AMINE"},
         "MOHAMMED AMINE",
         "?"},
        {"a reading that lost a letter does not vote",
         {"MOHAMED AMINE", "MOHAMMED AMTNE", "MOHAMMED AMINE", "MOHAMRED AMINE", "MOHAMMED AMINE"},
         "MOHAMMED AMINE",
         "?"},
        {"no length three agree on", {"AMINE", "AMINEE", "AMINE", "AMINEE"}, "?", "AMINE"},
        {"alike whole", {"EL AMRANI", "EL AMRANI", "EL AMRANI"}, "EL AMRANI", "EL AMRANI"},
    };
    for (const Case& c : cases) {
        std::vector<FieldsInformationPtr> readings;
        for (const auto& value : c.readings) {
            auto fields = reading({{"first_name", value}, {"whole", value}});
            fields->letterByLetterFields.insert("first_name");
            readings.push_back(fields);
        }
        const auto settlement = FieldConsensus::settle(readings, quotaOf(3));
        EXPECT_EQ(outcome(settlement, "first_name"), c.settled) << c.what;
        EXPECT_EQ(outcome(settlement, "whole"), c.settledWhole) << c.what;
    }
}

// The Moroccan card's address as frames of the bundled back clip read it: its second line, RABAT,
// is lost on about half of them.
TEST(FieldConsensus, AnAddressAgreesLineByLineAndALostLastLineDoesNotCutIt) {
    using Lines = std::vector<std::string>;
    const Lines full = {"45 AVENUE HASSAN II HAY RIAD", "RABAT"};
    const Lines lost = {"45 AVENUE HASSAN II HAY RIAD"};
    const Lines slip = {"45 AVENUE HASSAN I HAY RIAD", "RABAT"};
    const Lines other = {"45 AVENUE HASSAN II HAY RIAD", "RAI"};
    const Lines third = {"45 AVENUE HASSAN II HAY RIAD", "RAB"};
    const Lines slip2 = {"45 AVENUE HASSAN IL HAY RIAD", "RABAT"};
    struct Case {
        const char* what;
        std::vector<Lines> readings;
        std::size_t linesEndAfter;
        std::string settled;
    };
    const std::string whole = "45 AVENUE HASSAN II HAY RIAD RABAT";
    const Case cases[] = {
        {"the line lost on most frames", {full, slip, lost, lost, slip, full, lost, full}, 6, whole},
        {"every frame so far lost it: more must come", {lost, lost, lost}, 6, "?"},
        {"no frame to come: the readings end there", {lost, lost, lost}, 0, lost.front()},
        {"the lost line read once only", {lost, full, lost, lost, lost, lost}, 0, "?"},
        {"the lost line read twice", {lost, full, lost, lost, full, lost}, 0, whole},
        {"the last line read differently", {full, other, third, lost, lost, lost}, 0, "?"},
        {"a first line split three ways", {full, slip, slip2, full, slip, slip2}, 0, "?"},
        // The re-framed 480p clip: its first frames share a slip the later ones do not make.
        {"a slip the first two frames share", {slip2, slip2, full}, 6, "?"},
        {"outvoted by the frames after them", {slip2, slip2, full, full, full, full}, 6, whole},
        // HASSAN II read HASSAN I, one of its letters lost, about as often as right, or more.
        {"a letter lost on half the frames", {full, slip, full, slip, slip, full}, 6, whole},
        {"a letter lost on most of the first frames", {full, slip, slip, full, slip, slip}, 6, whole},
        {"a letter lost and another misread", {full, slip, slip2, full, slip, full}, 6, whole},
        // The padded portrait sample of the card set: two readings of four read it right.
        {"two misreads after a first run agreed",
         {full, {"45 AVENUE HASSAN"}, full, {"45 AVENUE HASSAN I HAY RIAL"}},
         0,
         whole},
        {"the first run's line read as often as another", {slip2, slip2, full, full}, 0, "?"},
        {"the longer line read once only",
         {slip, slip, full, slip, slip, slip},
         6,
         "45 AVENUE HASSAN I HAY RIAD RABAT"},
    };
    for (const Case& c : cases) {
        std::vector<FieldsInformationPtr> readings;
        for (const auto& lines : c.readings) {
            std::string value;
            for (const auto& line : lines) value += (value.empty() ? "" : " ") + line;
            auto fields = reading({{"address", value}});
            fields->fieldLines["address"] = lines;
            readings.push_back(fields);
        }
        FieldConsensus::Rules rules = quotaOf(3);
        rules.linesEndAfter = c.linesEndAfter;
        EXPECT_EQ(outcome(FieldConsensus::settle(readings, rules), "address"), c.settled) << c.what;
    }
}

// A reading whose value the reader saw go on past what it could read gives no value; when every
// reading is so, the field is in doubt rather than empty.
TEST(FieldConsensus, AReadingCutShortGivesNoValue) {
    auto cut = [](const std::string& value) {
        auto fields = reading({{"address", value}});
        fields->fieldLines["address"] = {value};
        fields->cutShortFields.insert("address");
        return fields;
    };
    auto whole = [](const std::string& value) {
        auto fields = reading({{"address", value}});
        fields->fieldLines["address"] = {value};
        return fields;
    };
    EXPECT_EQ(
        outcome(FieldConsensus::settle({cut("01 BP 1234"), cut("01 BP 1234"), cut("01 BP 1234")}, quotaOf(3)),
                "address"),
        "?");
    EXPECT_EQ(outcome(FieldConsensus::settle({cut("01 BP 1234"), whole("01 BP 1234 ABIDJAN 01"),
                                              whole("01 BP 1234 ABIDJAN 01"), whole("01 BP 1234 ABIDJAN 01")},
                                             quotaOf(3)),
                      "address"),
              "01 BP 1234 ABIDJAN 01");
}

}  // namespace
}  // namespace orvid::field_consensus_test
