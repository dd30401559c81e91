/*
 * Records what the sandbox received from one request and turns it into JSON without ever building
 * the whole text. A ReceivedRequest keeps either a raw body or a list of multipart parts, and the
 * byte-count methods add up everything it holds. Form bodies are not stored as fields:
 * forEachFormField decodes them again each time formFields, field or the JSON writer needs them.
 * writeJson sends its text through PiecewiseJson, which collects it into pieces of about
 * kPieceBytes for the Writer. A kept body is written as a JSON string when it is valid UTF-8, and
 * as base64 when it is not.
 */
#include "ReceivedRequest.h"

#include <algorithm>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvid::sandbox {

namespace {

using nlohmann::json;

// The most text a piece of JSON is made from at once, and the least written out at once.
constexpr std::size_t kPieceBytes = 48 * 1024;

// A UTF-8 continuation byte has the form 10xxxxxx, for example 0x80 to 0xBF.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Strict UTF-8: a stray continuation byte, a lead byte of 0xF8 or above, a cut-off sequence, an
// overlong form, a surrogate or anything past U+10FFFF fails. For example C0 80 decodes to 0 with
// one extra byte, which is below 0x80, so it is overlong and rejected.
bool isValidUtf8(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned int codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs the bytes i+1 to i+extra. For example n=3, i=1, extra=2 gives 3 >= 3,
        // so the sequence runs past the end.
        if (i + extra >= n) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        const bool overlong = (extra == 1 && codePoint < 0x80) || (extra == 2 && codePoint < 0x800) ||
                              (extra == 3 && codePoint < 0x10000);
        if (overlong || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Standard base64 with '=' padding, and the reserve is the exact output size. With count=4, one
// full group gives 4 characters, and the single leftover byte gives two characters and "==", so 8
// in all.
std::string base64(const char* bytes, std::size_t count) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < count; i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One or two leftover bytes: two leftover bytes give three characters and one '=', and one
    // gives two characters and "==".
    if (i < count) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < count) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < count ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// -1 marks a character that is not a hex digit, which formDecode uses to keep a malformed escape
// as it stands.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// application/x-www-form-urlencoded decoding of one key or value.
std::string formDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // '+' becomes a space, and '%' followed by two hex digits becomes that byte. A '%' without
    // them is copied literally, so "a%2Bb+c%zz" decodes to "a+b c%zz".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Hands each field of a form body to `take`, decoded, in order, until it answers false.
void forEachFormField(const std::string& body,
                      const std::function<bool(std::string key, std::string value)>& take) {
    // An empty body has no fields. In a non-empty body every '&' starts another field, so "a&"
    // gives ("a","") and then ("","").
    if (body.empty()) return;
    const std::string_view text(body);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        // A pair without '=' is a key with an empty value.
        const bool more = eq == std::string_view::npos
                              ? take(formDecode(pair), "")
                              : take(formDecode(pair.substr(0, eq)), formDecode(pair.substr(eq + 1)));
        if (!more) return;
        start = end + 1;
    }
}

// Parameters after ';' are ignored and the comparison is exact, so a type written in other letter
// case is not a form.
bool isFormType(const std::string& contentType) {
    const std::string type = contentType.substr(0, contentType.find(';'));
    return type.empty() || type == "application/x-www-form-urlencoded";
}

// JSON written piece by piece: what is added is held until some tens of kilobytes are, then
// handed on, so that neither a large body nor many small fields make a large piece.
class PiecewiseJson {
public:
    // Only a reference to the writer is kept: the Writer must outlive this object.
    explicit PiecewiseJson(const ReceivedRequest::Writer& write) : write_(write) {}

    // False only when a flush fails. Text is held until it reaches kPieceBytes, so a piece can be
    // one added text longer than that.
    bool add(const std::string& text) {
        held_ += text;
        return held_.size() < kPieceBytes || flush();
    }
    bool flush() {
        if (held_.empty()) return true;
        const bool written = write_(held_);
        // The held text is dropped even when the write fails, and false is then passed up through
        // every add.
        held_.clear();
        return written;
    }

    // A JSON string of the text, made a piece at a time: cut between characters, each piece is
    // escaped as the whole would be (bytes that are not UTF-8 become U+FFFD).
    bool addString(const std::string& text) {
        if (!add("\"")) return false;
        for (size_t start = 0; start < text.size();) {
            size_t end = std::min(text.size(), start + kPieceBytes);
            // Steps end back over at most three continuation bytes so that no UTF-8 sequence is
            // split between pieces. Keeping end above start+1 makes every pass move forward, even
            // over a run of stray continuation bytes.
            for (int back = 0;
                 back < 3 && end < text.size() && end > start + 1 && isContinuationByte(text[end]); ++back)
                --end;
            const std::string quoted =
                json(text.substr(start, end - start)).dump(-1, ' ', false, json::error_handler_t::replace);
            if (!add(quoted.substr(1, quoted.size() - 2))) return false;
            start = end;
        }
        return add("\"");
    }

    // Base64 of the bytes, a piece at a time (a whole number of three-byte groups each).
    bool addBase64(const std::string& bytes) {
        if (!add("\"")) return false;
        // 48*1024 is already a multiple of three, so every chunk but the last encodes without
        // padding and the joined chunks equal the base64 of the whole.
        constexpr std::size_t kGroupedBytes = kPieceBytes / 3 * 3;
        for (size_t start = 0; start < bytes.size(); start += kGroupedBytes)
            if (!add(base64(bytes.data() + start, std::min(kGroupedBytes, bytes.size() - start))))
                return false;
        return add("\"");
    }

    // A body without losing bytes: as text when it is UTF-8, else in base64; "size" is what
    // arrived, and "truncated" says when only its start was kept.
    bool addBody(const std::string& body, std::size_t size) {
        // "size" and any "truncated" come before the body. The choice between text and base64
        // depends only on the kept bytes.
        if (!add(",\"size\":" + std::to_string(size))) return false;
        if (size > body.size() && !add(",\"truncated\":true")) return false;
        if (isValidUtf8(body)) return add(",\"body\":") && addString(body);
        return add(",\"body_base64\":") && addBase64(body);
    }

private:
    const ReceivedRequest::Writer& write_;
    std::string held_;
};

// Each part is written as its header object without the closing brace, then its size and body
// fields, then "}".
bool addParts(PiecewiseJson& out, const ReceivedRequest& request) {
    if (!out.add(",\"parts\":[")) return false;
    for (size_t i = 0; i < request.parts.size(); ++i) {
        const ReceivedPart& part = request.parts[i];
        const json header{
            {"name", part.name}, {"filename", part.filename}, {"content_type", part.contentType}};
        const std::string text = header.dump(-1, ' ', false, json::error_handler_t::replace);
        // The header's closing brace comes after the body.
        if (!out.add((i ? "," : "") + text.substr(0, text.size() - 1)) ||
            !out.addBody(part.body, part.size) || !out.add("}"))
            return false;
    }
    if (!out.add("]")) return false;
    // "parts_left_out" appears only when some parts were not kept.
    return request.partsLeftOut == 0 ||
           out.add(",\"parts_left_out\":" + std::to_string(request.partsLeftOut));
}

// The raw body is always written. The "form" array holds [key, value] pairs only for form content
// types and stays empty otherwise.
bool addForm(PiecewiseJson& out, const ReceivedRequest& request) {
    if (!out.addBody(request.body, request.size) || !out.add(",\"form\":[")) return false;
    bool first = true, written = true;
    if (isFormType(request.contentType))
        forEachFormField(request.body, [&](std::string key, std::string value) {
            written = out.add(first ? "[" : ",[") && out.addString(key) && out.add(",") &&
                      out.addString(value) && out.add("]");
            first = false;
            // Returning the write result stops decoding at the first failed write, and that
            // failure is then returned instead of closing the array.
            return written;
        });
    return written && out.add("]");
}

}  // namespace

// Counts the string lengths, not their capacity, so the figure can be below the memory actually
// allocated.
std::size_t ReceivedPart::headerBytesKept() const {
    return sizeof(ReceivedPart) + name.size() + filename.size() + contentType.size();
}

std::size_t ReceivedRequest::recordBytesKept() const {
    return sizeof(ReceivedRequest) + method.size() + path.size() + contentType.size();
}

std::size_t ReceivedRequest::bytesKept() const {
    std::size_t bytes = recordBytesKept() + body.size();
    for (const auto& part : parts) bytes += part.headerBytesKept() + part.body.size();
    return bytes;
}

std::vector<std::pair<std::string, std::string>> ReceivedRequest::formFields() const {
    std::vector<std::pair<std::string, std::string>> fields;
    // Multipart requests and other content types yield no fields.
    if (multipart || !isFormType(contentType)) return fields;
    forEachFormField(body, [&](std::string key, std::string value) {
        fields.emplace_back(std::move(key), std::move(value));
        return true;
    });
    return fields;
}

std::optional<std::string> ReceivedRequest::field(const std::string& name) const {
    std::optional<std::string> found;
    if (!multipart && isFormType(contentType))
        forEachFormField(body, [&](std::string key, std::string value) {
            if (key == name) found = std::move(value);
            return !found;
        });
    if (found) return found;
    for (const auto& part : parts)
        if (part.name == name && part.filename.empty()) return part.body;
    return std::nullopt;
}

// The JSON holds method, path, content_type and multipart, then either the parts or the body and
// form fields, and a final flush sends the last piece.
bool ReceivedRequest::writeJson(const Writer& write) const {
    PiecewiseJson out(write);
    const json header{
        {"method", method}, {"path", path}, {"content_type", contentType}, {"multipart", multipart}};
    const std::string text = header.dump(-1, ' ', false, json::error_handler_t::replace);
    if (!out.add(text.substr(0, text.size() - 1))) return false;  // its closing brace comes last
    if (!(multipart ? addParts(out, *this) : addForm(out, *this))) return false;
    return out.add("}") && out.flush();
}

}  // namespace orvid::sandbox
