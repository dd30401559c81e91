/*
 * Tests the text helpers: millisecond conversion, indexing and slicing by user-perceived
 * character, random digit strings and session identifiers. It also checks dataUtils turning JSON
 * to text and back, and parseBoundedJson refusing text for depth, value count, repeated status
 * keys or a passed deadline. The session identifier test fixes the wall clock with
 * WallClock::setSource and sets it back to nullptr afterwards. The remaining tests share only the
 * dataUtils and OrvIdConfigure singletons.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "core/BoundedJson.h"
#include "core/OrvIdConfigure.h"
#include "core/TextHelpers.h"
#include "core/dataUtils.h"
#include "platform/base/WallClock.h"

using namespace orvid;
using nlohmann::json;
using namespace std::chrono;

namespace {
// Builds a time point offset microseconds from the system clock epoch. A negative offset lands
// before the epoch.
system_clock::time_point epochPlus(microseconds offset) { return system_clock::time_point(offset); }
}  // namespace

// The fraction is dropped toward zero, so -1900 microseconds gives -1 rather than -2.
TEST(TextHelpers, millisecondsDropTheFractionTowardZero) {
    EXPECT_EQ(toMillis(epochPlus(microseconds(1900))), 1);
    EXPECT_EQ(toMillis(epochPlus(microseconds(0))), 0);
    EXPECT_EQ(toMillis(epochPlus(microseconds(-1900))), -1);
    EXPECT_EQ(toMillis(epochPlus(milliseconds(1717000000123LL))), 1717000000123LL);
}

TEST(TextHelpers, offsetsCountCharactersFromEitherEnd) {
    // The string is six bytes: the e with its combining mark takes three, t takes one and é takes
    // two.
    const std::string accented = "e\xCC\x81t\xC3\xA9";  // "e" + combining acute, "t", "é": three characters
    struct Case {
        std::string text;
        long offset;
        std::optional<std::string> character;
    };
    // Offsets from 0 count from the start and negative offsets count from the end. An offset past
    // either end, or any offset into empty text, gives no character.
    const Case cases[] = {
        {"abc", 0, "a"},
        {"abc", -1, "c"},
        {"abc", 2, "c"},
        {"abc", -3, "a"},
        {"abc", 3, {}},
        {"abc", -4, {}},
        {"", 0, {}},
        {"", -1, {}},
        {accented, 0, "e\xCC\x81"},
        {accented, -1, "\xC3\xA9"},
        {accented, 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(characterAt(c.text, c.offset), c.character) << c.text << " " << c.offset;

    // index returns a byte position. Character 1 of accented starts at byte 3, just past e and its
    // mark, and offset 3 of abc is the end position, 3.
    EXPECT_EQ(orvid::index("abc", 0), 0u);
    EXPECT_EQ(orvid::index("abc", -1), 2u);
    EXPECT_EQ(orvid::index("abc", 3), 3u);
    EXPECT_EQ(orvid::index(accented, 1), 3u);
    EXPECT_EQ(orvid::index(accented, -1), 4u);
}

TEST(TextHelpers, rangesAreHalfOpen) {
    // Bounds count characters, and negative ones count from the end: -3 to -1 of abcdef is de.
    // Range 1 to 2 of a, é, z yields both bytes of é.
    const std::tuple<std::string, long, long, std::string> cases[] = {
        {"abcdef", 1, 3, "bc"},   {"abcdef", 0, 6, "abcdef"},
        {"abcdef", -3, -1, "de"}, {"abcdef", 2, 2, ""},
        {"", 0, 0, ""},           {"a\xC3\xA9z", 1, 2, "\xC3\xA9"},
        {"abc", 2, 1, ""},  // reversed: nothing rather than a crash
    };
    for (const auto& [text, lower, upper, expected] : cases)
        EXPECT_EQ(substring(text, lower, upper), expected) << text << " " << lower << ".." << upper;
}

TEST(TextHelpers, randomStringsAreDigitsOfTheRequestedLength) {
    EXPECT_EQ(randomString(0), "");
    // Length is counted in characters drawn from the ten ASCII digits.
    const std::string digits = randomString(10);
    EXPECT_EQ(digits.size(), 10u);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
}

TEST(TextHelpers, sessionIdentifiersAreMillisecondsThenTenRandomDigits) {
    // The clock is fixed at 1717000000123456 microseconds, which is 1717000000123 milliseconds.
    // Each identifier must then be those 13 digits followed by ten random digits, 23 in all.
    platform::WallClock::setSource([] { return epochPlus(microseconds(1717000000123456LL)); });
    std::set<std::string> identifiers;
    for (int i = 0; i < 20; ++i) {
        const std::string guide = OrvIdConfigure::shared().generateOrvIdGuide();
        ASSERT_EQ(guide.size(), 23u);
        EXPECT_EQ(guide.substr(0, 13), "1717000000123");
        EXPECT_EQ(guide.find_first_not_of("0123456789"), std::string::npos);
        identifiers.insert(guide);
    }
    platform::WallClock::setSource(nullptr);
    // All twenty calls fall in one fixed millisecond, so uniqueness rests only on the random
    // tails.
    EXPECT_EQ(identifiers.size(), 20u);  // same millisecond, different random tails
}

TEST(DataUtils, anythingButAnObjectReadsAsAnEmptyObject) {
    // Every input that is not exactly one JSON object must give an empty object. This includes
    // blank text, truncated or trailing text, arrays, numbers, strings and null.
    for (const char* text : {"", "   ", "{", "not json", "[1,2]", "42", "\"text\"", "null", "{\"a\":1}x"})
        EXPECT_EQ(dataUtils::shared().string2json(text), json::object()) << text;
}

TEST(DataUtils, writtenTextReadsBackToTheSameObject) {
    EXPECT_EQ(dataUtils::shared().json2string(json::object()), "{}");
    // maxProcessedDocs is the string 3 and count is the number 3. After the round trip, each must
    // keep its own type.
    const json object = {{"maxProcessedDocs", "3"},
                         {"count", 3},
                         {"ratio", 0.5},
                         {"flag", true},
                         {"nothing", nullptr},
                         {"list", {1, "two", json::object({{"three", 3}})}},
                         {"nested", {{"security", {{"NumberOfChecks", "1"}}}}},
                         {"quote\"and\\slash", "é\n"}};
    const std::string text = dataUtils::shared().json2string(object);
    // No space is expected anywhere; the one space-free string values never contain one either.
    EXPECT_EQ(text.find(' '), std::string::npos);  // compact
    const json back = dataUtils::shared().string2json(text);
    EXPECT_EQ(back, object);
    EXPECT_TRUE(back["count"].is_number());
    EXPECT_TRUE(back["maxProcessedDocs"].is_string());
}

TEST(DataUtils, invalidUtf8OrNonFiniteNumbersDoNotThrow) {
    // Invalid UTF-8 and NaN must be written without throwing, and the written text must still read
    // back as an object. Invalid UTF-8 in the input text reads as an empty object.
    const json object = {{"bad", std::string("\xFF\xFE")}, {"nan", std::nan("")}};
    std::string text;
    EXPECT_NO_THROW(text = dataUtils::shared().json2string(object));
    EXPECT_TRUE(dataUtils::shared().string2json(text).is_object());
    EXPECT_EQ(dataUtils::shared().string2json("{\"bad\":\"\xFF\"}"), json::object());
}

// Text of `levels` arrays nested in one another, the innermost holding 1.
std::string nestedArrays(int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); }

// Nesting exactly kMaxJsonDepth levels parses and one more is discarded. An enclosing object
// counts as a level, so an object can hold only kMaxJsonDepth - 1 array levels.
TEST(BoundedJson, nestingUpToTheBoundParsesAndDeeperIsDiscarded) {
    struct Case {
        std::string text;
        bool parsed;
    };
    const Case cases[] = {
        {nestedArrays(1), true},
        {nestedArrays(kMaxJsonDepth), true},
        {nestedArrays(kMaxJsonDepth + 1), false},
        {"{\"a\":" + nestedArrays(kMaxJsonDepth - 1) + "}", true},
        {"{\"a\":" + nestedArrays(kMaxJsonDepth) + "}", false},
        // Deep enough to run a recursive copy off the stack; skipped as it is read.
        {"{\"status_code\":\"000\",\"deep\":" + nestedArrays(1000000) + "}", false},
        {"{\"a\":1", false},  // not JSON at all
    };
    for (const Case& c : cases) {
        const nlohmann::json value = parseBoundedJson(c.text);
        EXPECT_EQ(!value.is_discarded(), c.parsed) << c.text.substr(0, 80);
    }
    EXPECT_EQ(parseBoundedJson(nestedArrays(3)), nlohmann::json::parse("[[[1]]]"));
    // string2json applies the same bound, so over-deep text becomes an empty object rather than a
    // failure.
    EXPECT_EQ(dataUtils::shared().string2json("{\"a\":" + nestedArrays(100000) + "}"),
              nlohmann::json::object());
}

// An array of `count` values in all, itself included.
std::string arrayOfValues(std::size_t count) {
    // For example, count 3 gives [0,0]: i = 1 adds 0, i = 2 adds ,0, and the array itself is the
    // third value. Count 1 gives [].
    std::string text = "[";
    for (std::size_t i = 1; i < count; ++i) text += i == 1 ? "0" : ",0";
    return text + "]";
}

TEST(BoundedJson, tooManyValuesARepeatedStatusAndALateParseAreRefusedEachForItsReason) {
    using Clock = std::chrono::steady_clock;
    // A deadline of time_point::max() is never reached, so only the status-key watch applies to
    // these cases.
    const JsonBounds status = JsonBounds::serviceAnswer(Clock::time_point::max());
    struct Case {
        std::string text;
        JsonBounds bounds;
        JsonRefusal refusal;
    };
    // Repeated top-level status_code or status_label keys are refused only under serviceAnswer
    // bounds. A deadline already one second past is refused as late, even for text that is
    // otherwise within the value limit.
    const Case cases[] = {
        {arrayOfValues(kMaxJsonValues), {}, JsonRefusal::none},
        {arrayOfValues(kMaxJsonValues + 1), {}, JsonRefusal::tooManyValues},
        {R"({"status_code":"998","status_label":"no","status_code":"000"})", status, JsonRefusal::repeatedKey},
        {R"({"status_code":"000","status_label":"a","status_label":"b"})", status, JsonRefusal::repeatedKey},
        // Other keys, and status keys below the top level, are not watched.
        {R"({"status_code":"000","a":1,"a":2,"m":{"status_code":"1","status_code":"2"}})", status,
         JsonRefusal::none},
        {R"({"status_code":"998","status_code":"000"})", {}, JsonRefusal::none},
        {nestedArrays(kMaxJsonDepth + 1), {}, JsonRefusal::tooDeep},
        {"{\"a\":", {}, JsonRefusal::malformed},
        {R"({"status_code":"000"})", JsonBounds::serviceAnswer(Clock::now() - std::chrono::seconds(1)),
         JsonRefusal::late},
        {arrayOfValues(kMaxJsonValues), JsonBounds::serviceAnswer(Clock::now() - std::chrono::seconds(1)),
         JsonRefusal::late},
    };
    // Each case checks both that the reported reason matches and that the value is discarded
    // exactly when there is a reason.
    for (const Case& c : cases) {
        JsonRefusal refusal = JsonRefusal::none;
        const nlohmann::json value = parseBoundedJson(c.text, c.bounds, &refusal);
        EXPECT_EQ(refusal, c.refusal) << c.text.substr(0, 80);
        EXPECT_EQ(value.is_discarded(), c.refusal != JsonRefusal::none) << c.text.substr(0, 80);
    }
}
