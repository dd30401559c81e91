#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mrz/ParserRes.h"

namespace orvid {

// Parser of the two-line zone of the French identity card (1995 model): two lines of 36
// characters in a layout of their own. Stateless; one instance serves the process.
class customMrzParser {
public:
    static customMrzParser& shared();

    // Character values of the weighted check: "0"-"9" 0 to 9, "A"-"Z" 10 to 35, "<" 0.
    const std::map<char32_t, float> strVal;

    // Nothing unless there are at least two lines, the second of exactly 36 characters and the
    // first of at least 30. Text that is not valid UTF-8 gives nothing too.
    std::optional<ParserRes> parseFrIdMrz(const std::vector<std::string>& mrzLines) const;

private:
    customMrzParser();

    std::u32string mySubStr(const std::u32string& str, std::size_t from, std::size_t to) const;
    bool checkDigits(const std::u32string& val, const std::u32string& check) const;
    std::optional<std::chrono::year_month_day> getDate(const std::u32string& from) const;
    std::string names(const std::u32string& str) const;
};

}  // namespace orvid
