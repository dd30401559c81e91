// Cost of reading a service's answer near the 4 MiB size limit: wide answers are read in time
// linear in their length, whether they are built or refused for holding too many values.
#include <benchmark/benchmark.h>

#include <string>

#include "core/BoundedJson.h"

namespace {

constexpr std::size_t kAnswerBytes = 4 * 1024 * 1024 - 64;

// {"status_code":"000","x":[ITEM,ITEM,...]} of about kAnswerBytes.
std::string wideAnswer(const std::string& item) {
    std::string text = R"({"status_code":"000","x":[)";
    while (text.size() + item.size() + 3 < kAnswerBytes) text += item + ",";
    text += item + "]}";
    return text;
}

void parse(benchmark::State& state, const std::string& text, bool built) {
    for (auto _ : state) {
        const nlohmann::json value = orvid::parseBoundedJson(text);
        if (value.is_discarded() == built) state.SkipWithError("unexpected outcome");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// 1.4 million empty objects: refused for their number, without being built.
void BM_FourMebibytesOfEmptyObjects(benchmark::State& state) { parse(state, wideAnswer("{}"), false); }

// 93 000 texts of 42 characters, within the value bound: built.
void BM_FourMebibytesOfTextsWithinTheValueBound(benchmark::State& state) {
    parse(state, wideAnswer('"' + std::string(42, 'x') + '"'), true);
}

}  // namespace

BENCHMARK(BM_FourMebibytesOfEmptyObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourMebibytesOfTextsWithinTheValueBound)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
