/*
 * Turns an Ivorian card reader's text template into its area table. readAndCheck calls read, which
 * cuts the text with split into models, entries and numbers and reads each number with
 * leadingNumber; isComplete then looks for gaps. The table is returned either way, so a gap costs
 * only a console line.
 */
#include "readers/card/AreaTemplate.h"

#include <algorithm>
#include <charconv>

#include "platform/base/Console.h"

namespace orvid::card {

std::vector<std::string_view> AreaTemplate::split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    // An empty separator would be found again at `start` on every pass and the loop would never
    // advance, so the whole text is one piece.
    if (separator.empty()) return {text};
    std::size_t start = 0;
    // "a<m><m>b" cut by "<m>" gives "a", "" and "b": the match at 4 right after the first one
    // yields the empty piece.
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // The tail after the last separator is always added, so an empty text gives one empty piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

double AreaTemplate::leadingNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() &&
           (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' || text[start] == '\r'))
        ++start;
    text.remove_prefix(start);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
        // The sign is taken here because from_chars refuses a leading '+'; a second sign gives 0,
        // so "--1" does not read as 1.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0;
    }
    double value = 0;
    // The general format takes fixed and scientific forms and stops at the first character that
    // cannot continue the number: "1.5e2px" reads 150.
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc{} || end == text.data()) return 0;
    return negative ? -value : value;
}

CardOcrizer::AreaTable AreaTemplate::read(std::string_view text, const std::vector<std::string>& anchorCodes,
                                          const std::vector<std::string>& areaNames) {
    CardOcrizer::AreaTable table;
    // Creates an empty row map per listed area, so isComplete fails at the missing code rather
    // than at the name.
    for (const auto& name : areaNames) table[name];
    const auto models = split(text, "<l>");
    for (std::size_t i = 0; i < models.size() && i < anchorCodes.size(); ++i) {
        for (std::string_view entry : split(models[i], "<m>")) {
            const auto parts = split(entry, "<e>");
            if (parts.size() < 2) continue;
            const std::string name(parts[0]);
            if (std::find(areaNames.begin(), areaNames.end(), name) == areaNames.end()) continue;
            CardOcrizer::AreaRow row;
            // An unreadable number becomes 0 instead of being dropped, so later numbers keep their
            // positions: "1,x,3,4" gives 1, 0, 3, 4.
            for (std::string_view number : split(parts[1], ",")) row.push_back(leadingNumber(number));
            table[name][anchorCodes[i]] = std::move(row);
        }
    }
    return table;
}

bool AreaTemplate::isComplete(const CardOcrizer::AreaTable& table,
                              const std::vector<std::string>& anchorCodes,
                              const std::vector<std::string>& areaNames) {
    for (const auto& name : areaNames) {
        auto rows = table.find(name);
        if (rows == table.end()) return false;
        for (const auto& code : anchorCodes) {
            auto row = rows->second.find(code);
            if (row == rows->second.end() || row->second.size() < 4) return false;
        }
    }
    return true;
}

CardOcrizer::AreaTable AreaTemplate::readAndCheck(std::string_view text,
                                                  const std::vector<std::string>& anchorCodes,
                                                  const std::vector<std::string>& areaNames,
                                                  std::string_view reader) {
    auto table = read(text, anchorCodes, areaNames);
    if (!isComplete(table, anchorCodes, areaNames))
        consoleLog(std::string(reader) + ": the area template lacks rows");
    return table;
}

}  // namespace orvid::card
