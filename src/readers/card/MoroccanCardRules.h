#pragma once
#include <vector>

#include "readers/card/CardFieldRule.h"
#include "readers/card/CardOcrizer.h"

// Rules that the Moroccan identity and residence cards share: both fronts print the names under
// the same title, both backs the same sex and address lines.
namespace orvid::card::rules::moroccan {

// The first name, refusing the title's words and any line below a date. "NATIONAL" catches the
// title's NATIONALE wherever the recogniser cuts it.
CardFieldRule firstName();
// The last name, refusing the birth label below it and, like the first name, the title: the
// areas of a tilted frame reach up to it.
CardFieldRule lastName();
// A date read only when no whole date is read above it: the birth date is the highest one, and
// each date of a chain after it is the highest date its predecessors left.
CardFieldRule firstDateBelowTheNames(std::string key);
// One sex letter, alone or after its label. What else is refused stays with each back.
CardFieldRule sex();
// The address after its label, joined with the next line; the label followed by at least ten
// characters of the address is taken as soon as it meets the area.
CardFieldRule address();

// The fields both fronts read alike, and how they read them: the number, the names, the birth date.
struct FrontRules {
    CardFieldRule cinId;
    CardFieldRule firstName;
    CardFieldRule lastName;
    CardFieldRule birthDate;
    FrontRules();
};

// Both fronts keep lines of three characters or more, read once two anchors are found and place
// their areas from the labels' pitch (their few labels lie far apart); the
// card's outline is "img".
CardOcrizer::Layout frontLayout();

// The getters of a front in their calling order: the four shared fields, each on its own, then
// the front's own chain of steps.
template <class Front>
std::vector<CardOcrizer::GetterStep> frontSteps(Front& front, std::vector<CardOcrizer::GetterStep> chain) {
    std::vector<CardOcrizer::GetterStep> steps = {
        {"cin_id", [&front] { return front.getCinId(); }, "", true},
        {"first_name", [&front] { return front.getFirstName(); }, "", true},
        {"last_name", [&front] { return front.getLastName(); }, "", true},
        {"birth_date", [&front] { return front.getBirthDate(); }, "", true},
    };
    for (auto& step : chain) steps.push_back(std::move(step));
    return steps;
}

}  // namespace orvid::card::rules::moroccan
