#include "ui/UIColor.h"

#include <cstdint>
#include <cstdio>

namespace orvid {
namespace {

// The blanks and line ends of Unicode (spaces, tab, line feed to carriage return, next line, line
// and paragraph separators) in UTF-8, as the service's texts are.
constexpr std::string_view kBlanks[] = {
    " ",
    "\t",
    "\n",
    "\v",
    "\f",
    "\r",
    "\xC2\x85",
    "\xC2\xA0",
    "\xE1\x9A\x80",
    "\xE2\x80\x80",
    "\xE2\x80\x81",
    "\xE2\x80\x82",
    "\xE2\x80\x83",
    "\xE2\x80\x84",
    "\xE2\x80\x85",
    "\xE2\x80\x86",
    "\xE2\x80\x87",
    "\xE2\x80\x88",
    "\xE2\x80\x89",
    "\xE2\x80\x8A",
    "\xE2\x80\xA8",
    "\xE2\x80\xA9",
    "\xE2\x80\xAF",
    "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

// The byte length of the blank the text starts (or ends) with; 0 when it does not.
std::size_t leadingBlank(std::string_view text) {
    for (std::string_view blank : kBlanks)
        if (text.starts_with(blank)) return blank.size();
    return 0;
}

std::size_t trailingBlank(std::string_view text) {
    for (std::string_view blank : kBlanks)
        if (text.ends_with(blank)) return blank.size();
    return 0;
}

std::string_view withoutLeadingBlanks(std::string_view text) {
    while (std::size_t length = leadingBlank(text)) text.remove_prefix(length);
    return text;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimmed(std::string_view text) {
    text = withoutLeadingBlanks(text);
    while (std::size_t length = trailingBlank(text)) text.remove_suffix(length);
    return text;
}

// Skips blanks and an optional "0x"/"0X" (only when a digit follows it), then reads the longest
// run of hexadecimal digits; 0 when there is none, saturating at 0xFFFFFFFF.
unsigned int scanHexNumber(std::string_view text) {
    text = withoutLeadingBlanks(text);
    const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (prefixed && hexDigitValue(text[2]) >= 0) text.remove_prefix(2);
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFu) value = 0x100000000u;  // stays past the limit without wrapping
    }
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(value);
}

// Truncates toward zero like a plain conversion, held to a range that converts without overflow.
int truncatedByte(double component) {
    const double product = component * 255;
    if (!(product > -65536.0)) return product != product ? 0 : -65536;
    if (product > 65536.0) return 65536;
    return static_cast<int>(product);
}

double componentOf(unsigned int number, int shift) {
    return static_cast<double>((number >> shift) & 0xFFu) / 255.0;
}

}  // namespace

unsigned int scanColorHexNumber(std::string_view hexString) {
    std::string_view text = trimmed(hexString);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    return scanHexNumber(text);
}

UIColor::UIColor(double red, double green, double blue, double alpha)
    : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

UIColor::UIColor(std::string_view hexString, double alpha) : alpha_(alpha) {
    const unsigned int number = scanColorHexNumber(hexString);
    red_ = componentOf(number, 16);
    green_ = componentOf(number, 8);
    blue_ = componentOf(number, 0);
}

UIColor UIColor::random() { return UIColor(0, 0, 0, 1); }

std::string UIColor::toHexString() const {
    // Components outside 0..1 give bits that overlap, as the plain combination does.
    const int rgb = truncatedByte(red_) << 16 | truncatedByte(green_) << 8 | truncatedByte(blue_);
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned int>(rgb));
    return text;
}

QColor UIColor::toQColor() const {
    return QColor::fromRgbF(static_cast<float>(red_), static_cast<float>(green_), static_cast<float>(blue_),
                            static_cast<float>(alpha_));
}

}  // namespace orvid
