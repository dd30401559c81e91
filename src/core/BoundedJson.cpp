#include "core/BoundedJson.h"

#include <algorithm>

namespace orvid {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A scan of the text that builds nothing: it counts nesting and values, watches the top-level
// keys and the clock, and stops at the first bound crossed. A parser given a callback instead
// would rescan each parent after every object it ends, in time quadratic in the parent's size.
class BoundsScan : public nlohmann::json_sax<json> {
public:
    explicit BoundsScan(const JsonBounds& bounds)
        : bounds_(bounds), singleKeySeen_(bounds.singleKeys.size(), false) {}

    JsonRefusal refusal() const { return refusal_; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override { return open_ != 1 || firstTimeAtTop(name); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        if (refusal_ == JsonRefusal::none) refusal_ = JsonRefusal::malformed;
        return false;
    }

private:
    // The clock is read once every this many values: reading it costs more than a value.
    static constexpr std::size_t kValuesPerClockReading = 4096;

    bool value() {
        if (++values_ > kMaxJsonValues) return refuse(JsonRefusal::tooManyValues);
        if (values_ % kValuesPerClockReading == 0 && Clock::now() >= bounds_.deadline)
            return refuse(JsonRefusal::late);
        return true;
    }
    bool open() {
        if (open_ >= kMaxJsonDepth) return refuse(JsonRefusal::tooDeep);
        ++open_;
        return value();
    }
    bool close() {
        --open_;
        return true;
    }
    bool firstTimeAtTop(const std::string& name) {
        const auto& keys = bounds_.singleKeys;
        const auto found = std::find(keys.begin(), keys.end(), name);
        if (found == keys.end()) return true;
        const auto index = static_cast<std::size_t>(found - keys.begin());
        if (singleKeySeen_[index]) return refuse(JsonRefusal::repeatedKey);
        singleKeySeen_[index] = true;
        return true;
    }
    bool refuse(JsonRefusal why) {
        refusal_ = why;
        return false;
    }

    const JsonBounds& bounds_;
    std::vector<bool> singleKeySeen_;
    int open_ = 0;
    std::size_t values_ = 0;
    JsonRefusal refusal_ = JsonRefusal::none;
};

json discarded(JsonRefusal refusal, JsonRefusal* why) {
    if (why) *why = refusal;
    return json(json::value_t::discarded);
}

}  // namespace

json parseBoundedJson(const std::string& text, const JsonBounds& bounds, JsonRefusal* why) {
    if (why) *why = JsonRefusal::none;
    BoundsScan scan(bounds);
    if (!json::sax_parse(text, &scan)) return discarded(scan.refusal(), why);
    // Within its bounds, the text is built by the plain parser, without a callback.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return discarded(JsonRefusal::malformed, why);
    if (Clock::now() >= bounds.deadline) return discarded(JsonRefusal::late, why);
    return parsed;
}

}  // namespace orvid
