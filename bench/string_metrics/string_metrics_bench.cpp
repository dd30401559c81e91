// Cost of the similarity that settles every field of a side from its readings.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/StringMetrics.h"

namespace {

// A StringMetrics is built from s in each iteration, so the timed cost covers that construction as
// well as the distance to t.
void similarityOf(benchmark::State& state, const std::string& s, const std::string& t) {
    for (auto _ : state) benchmark::DoNotOptimize(orvid::StringMetrics(s).distance(t));
}

// The two readings differ in one character of eight, B read as 8.
void BM_JaroWinklerAsciiField(benchmark::State& state) { similarityOf(state, "AB123456", "A8123456"); }
void BM_JaroWinklerAsciiAddress(benchmark::State& state) {
    similarityOf(state, "12 RUE DES ORANGERS QUARTIER MAARIF CASABLANCA",
                 "12 RUE DES 0RANGERS QUARTIER MAARlF CASABLANCA");
}
// The names are written as escapes and differ only in their last character, so the bytes compared
// are multi-byte UTF-8.
void BM_JaroWinklerArabicName(benchmark::State& state) {
    similarityOf(state, "\u0645\u062d\u0645\u062f \u0628\u0646\u0639\u0644\u064a",
                 "\u0645\u062d\u0645\u062f \u0628\u0646\u0639\u0644\u0649");
}
// The same two misreadings as the Jaro-Winkler address, without the city, timed with the edit
// distance.
void BM_LevenshteinAddress(benchmark::State& state) {
    const std::string s = "12 RUE DES ORANGERS QUARTIER MAARIF", t = "12 RUE DES 0RANGERS QUARTIER MAARlF";
    for (auto _ : state) benchmark::DoNotOptimize(orvid::StringMetrics(s).distanceLevenshtein(t));
}

// The settling of one side: every reading of each field against every reading.
void BM_SettleEightFieldsOfThreeReadings(benchmark::State& state) {
    // Eight fields of three readings each: some readings all agree, others have one misread
    // character.
    const std::vector<std::vector<std::string>> fields = {
        {"AB123456", "AB123456", "A8123456"},       {"M", "M", "F"},
        {"12.03.1985", "12.03.1985", "12.08.1985"}, {"EL AMRANI", "EL AMRANl", "EL AMRANI"},
        {"MOHAMMED", "MOHAMMED", "MOHAMED"},        {"CASABLANCA", "CASABLANCA", "CASA8LANCA"},
        {"01.02.2031", "01.02.2031", "01.02.2031"}, {"AB123456", "AB123456", "AB123456"},
    };
    for (auto _ : state) {
        double total = 0;
        // Each reading is compared with every reading of its field, itself included: 8 × 3 × 3 =
        // 72 distance calls and 24 constructions per iteration.
        for (const auto& readings : fields)
            for (const auto& a : readings) {
                const orvid::StringMetrics metric(a);
                for (const auto& b : readings) total += metric.distance(b);
            }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(BM_JaroWinklerAsciiField);
BENCHMARK(BM_JaroWinklerAsciiAddress);
BENCHMARK(BM_JaroWinklerArabicName);
BENCHMARK(BM_LevenshteinAddress);
BENCHMARK(BM_SettleEightFieldsOfThreeReadings);

}  // namespace

BENCHMARK_MAIN();
