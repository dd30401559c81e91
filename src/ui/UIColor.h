#pragma once
#include <string>
#include <string_view>

#include <QColor>

namespace orvid {

// An RGBA colour with components in doubles, as the service's hexadecimal colour texts give it.
// Keeps nothing besides its four components.
class UIColor {
public:
    // Opaque black.
    UIColor() = default;
    UIColor(double red, double green, double blue, double alpha);
    // Never fails: a text without a hexadecimal number is black. The text is trimmed, one leading
    // "#" is skipped, then one unsigned 32-bit hexadecimal number is read (blanks and a "0x"
    // allowed before it, reading stops at the first other character, too large a value gives
    // 0xFFFFFFFF). Its three low bytes are red, green and blue; the top byte is NOT alpha.
    // No short form: "#FFF" is 0x000FFF. The alpha is taken as given.
    explicit UIColor(std::string_view hexString, double alpha = 1.0);

    // Always black: the palette it picks from holds only black.
    static UIColor random();

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }

    UIColor withAlphaComponent(double alpha) const { return UIColor(red_, green_, blue_, alpha); }

    // "#rrggbb" in lower case from the truncated 8-bit components; alpha is not written.
    std::string toHexString() const;
    QColor toQColor() const;

    bool operator==(const UIColor&) const = default;

private:
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double alpha_ = 1;
};

// The 32-bit number a colour text stands for, read as described at UIColor(hexString, alpha).
unsigned int scanColorHexNumber(std::string_view hexString);

}  // namespace orvid
