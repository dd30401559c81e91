// What reaches a terminal from the service's text or from files: every control a terminal acts on,
// or that reorders the line, is taken out of a diagnostic line and escaped in printed JSON, whose
// value stays the same; letters of any script stay as they are.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/base/Console.h"

namespace {

using nlohmann::json;
using orvid::terminalSafe;
using orvid::terminalSafeJson;

struct Control {
    const char* name;
    const char* utf8;
    char32_t codePoint;
};

const Control kControls[] = {
    {"ESC", "\x1b", 0x1B},
    {"BEL", "\x07", 0x07},
    {"DEL", "\x7f", 0x7F},
    {"PAD, the first C1", "\xc2\x80", 0x80},
    {"NEL", "\xc2\x85", 0x85},
    {"CSI", "\xc2\x9b", 0x9B},
    {"OSC", "\xc2\x9d", 0x9D},
    {"APC, the last C1", "\xc2\x9f", 0x9F},
    {"Arabic letter mark", "\xd8\x9c", 0x061C},
    {"left-to-right mark", "\xe2\x80\x8e", 0x200E},
    {"right-to-left mark", "\xe2\x80\x8f", 0x200F},
    {"left-to-right embedding", "\xe2\x80\xaa", 0x202A},
    {"right-to-left embedding", "\xe2\x80\xab", 0x202B},
    {"pop directional formatting", "\xe2\x80\xac", 0x202C},
    {"left-to-right override", "\xe2\x80\xad", 0x202D},
    {"right-to-left override", "\xe2\x80\xae", 0x202E},
    {"left-to-right isolate", "\xe2\x81\xa6", 0x2066},
    {"right-to-left isolate", "\xe2\x81\xa7", 0x2067},
    {"first strong isolate", "\xe2\x81\xa8", 0x2068},
    {"pop directional isolate", "\xe2\x81\xa9", 0x2069},
};

bool isPrintableAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    return true;
}

TEST(TerminalControls, eachIsTakenOutOfALineAndEscapedInPrintedJsonKeepingTheValue) {
    for (const Control& control : kControls) {
        SCOPED_TRACE(control.name);
        const std::string text = std::string("Expired") + control.utf8 + "2J token";
        EXPECT_TRUE(orvid::isTerminalControl(control.codePoint));
        EXPECT_EQ(terminalSafe(text), "Expired2J token");

        const json value = {{"status_label", text}};
        const std::string printed = terminalSafeJson(value.dump(2));
        const std::size_t start = printed.find("Expired");
        EXPECT_TRUE(isPrintableAscii(printed.substr(start, printed.find('"', start) - start))) << printed;
        EXPECT_EQ(json::parse(printed), value);
    }
}

TEST(TerminalControls, lettersOfAnyScriptAndTheJsonLayoutStayAsTheyAre) {
    const std::string kept[] = {
        "Né à Fès, Ølstykke, Łódź",
        "\xd8\xa7\xd9\x84\xd8\xb1\xd8\xa8\xd8\xa7\xd8\xb7",  // Rabat in Arabic letters
        "\xd8\x9b \xd8\x8c",                                 // Arabic semicolon and comma
        "\xc2\xa0no-break space, \xc2\xa1 inverted !",       // just above the C1 controls
        "\xe2\x80\x8d joiner, \xe2\x80\x94 dash, \xe2\x80\xaf narrow space",
        "\xe2\x81\xa5 \xe2\x81\xaa",  // beside the isolates
        "日本 \xf0\x9f\x87\xab\xf0\x9f\x87\xb7",
    };
    for (const std::string& text : kept) {
        EXPECT_EQ(terminalSafe(text), text);
        const std::string printed = json({{"name", text}, {"list", {1, 2}}}).dump(2);
        EXPECT_EQ(terminalSafeJson(printed), printed);
    }
}

}  // namespace
