#pragma once
#include <string>
#include <string_view>

// Characters the recognizer mistakes for one another, read back as the field's form needs them.
namespace orvid::card::confusables {

// The digit a character stands for in a run that must be digits ('O' -> '0', 'I' -> '1',
// 'S' -> '5'...), or 0 when it stands for none.
char asDigit(char c);
// Writes into `digits` the text with every look-alike of a digit written as that digit; false,
// leaving `digits` alone, when some character stands for no digit.
bool readAsDigits(std::string_view text, std::string& digits);
// The number of characters of `text` that are digits.
std::size_t digitCount(std::string_view text);

}  // namespace orvid::card::confusables
