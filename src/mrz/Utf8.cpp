/*
 * Converts between UTF-8 bytes and code points. decodeUtf8 takes the length and the leading bits
 * from each lead byte, folds in six bits per continuation byte, and rejects the whole text on any
 * malformed sequence. encodeUtf8 chooses the byte count from the code point's size alone.
 */
#include "mrz/Utf8.h"

namespace orvid::mrz {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the sequence that starts with this byte and the smallest code point it may carry.
bool sequenceShape(unsigned char lead, int& length, char32_t& minimum, char32_t& bits) {
    if (lead < 0x80) {
        length = 1, minimum = 0, bits = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, bits = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, bits = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, bits = lead & 0x07;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::u32string> decodeUtf8(const std::string& text) {
    std::u32string decoded;
    decoded.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        int length = 0;
        char32_t minimum = 0, codePoint = 0;
        if (!sequenceShape(static_cast<unsigned char>(text[i]), length, minimum, codePoint))
            return std::nullopt;
        // A sequence cut off by the end of the text is rejected instead of being read past the
        // end.
        if (text.size() - i < static_cast<std::size_t>(length)) return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (!isContinuation(byte)) return std::nullopt;
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        // This catches overlong forms: C0 80 folds to 0, below the minimum 0x80. A lead of F5 to
        // F7 passes sequenceShape but folds to at least 0x140000, which is above 0x10FFFF.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return std::nullopt;
        decoded.push_back(codePoint);
        i += length;
    }
    return decoded;
}

std::string encodeUtf8(const std::u32string& text) {
    std::string encoded;
    // The reserve is sized for ASCII; longer characters grow the string as needed.
    encoded.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            encoded.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            encoded.push_back(static_cast<char>(0xC0 | (c >> 6)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            encoded.push_back(static_cast<char>(0xE0 | (c >> 12)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Four bytes carry three bits in the lead and eighteen in the continuation bytes.
            encoded.push_back(static_cast<char>(0xF0 | (c >> 18)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return encoded;
}

}  // namespace orvid::mrz
