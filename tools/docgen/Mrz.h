#pragma once
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvid::docgen {

// A machine-readable zone composed from a document's data, with its check digits, and the
// fields a reader is expected to find in it.
struct ComposedZone {
    std::vector<std::string> lines;
    std::map<std::string, std::string> fields;
};

// The ICAO 9303 check digit of a zone text (weights 7, 3, 1; letters count 10 to 35, "<" 0).
char checkDigit(const std::string& text);

// Composes a TD1 (3 x 30), TD2 (2 x 36) or TD3 (2 x 44) zone from a JSON description:
//   format           "TD1", "TD2" or "TD3"
//   document_code    "P", "ID", "IR", ... (one or two characters)
//   issuing_state    three letters; nationality: three letters (default: the issuing state)
//   surname, given_names   upper-case words; blanks become "<"
//   document_number  up to 9 characters
//   birth_date, expiry_date   "YYYY-MM-DD"
//   sex              "M", "F" or "<"
//   personal_number  (TD3) up to 14 characters; optional_data (TD1: line 1, TD2: line 2)
//   optional_data_2  (TD1, line 2)
// Throws std::invalid_argument naming the first bad value.
ComposedZone composeZone(const nlohmann::json& description);

}  // namespace orvid::docgen
