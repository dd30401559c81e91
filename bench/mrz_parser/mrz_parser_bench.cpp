// Parsing cost of one zone per layout, with the corrections the readers use, and of the French
// identity card zone. A reader parses at most three zones per camera frame.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "mrz/customMrzParser.h"
#include "orvid/OrvMRZParser.h"

namespace {

const std::vector<std::string> kTD1 = {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
                                       "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
const std::vector<std::string> kTD2 = {"I<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<",
                                       "D231458907UTO7408122F1204159<<<<<<<6"};
const std::vector<std::string> kTD3 = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                       "L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
const std::vector<std::string> kFrench = {"IDFRADUPONT<<<<<<<<<<<<<<<<<<<750123",
                                          "8806750123451JEAN<<PIERRE<<8503150M0"};

void parseZone(benchmark::State& state, const std::vector<std::string>& lines) {
    for (auto _ : state) {
        const orvid::OrvMRZParser parser(true);  // as the reader does: a new parser per frame
        benchmark::DoNotOptimize(parser.parse(lines));
    }
}

void BM_ParseTD1(benchmark::State& state) { parseZone(state, kTD1); }
void BM_ParseTD2(benchmark::State& state) { parseZone(state, kTD2); }
void BM_ParseTD3(benchmark::State& state) { parseZone(state, kTD3); }

void BM_ParseFrenchCard(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(orvid::customMrzParser::shared().parseFrIdMrz(kFrench));
}

BENCHMARK(BM_ParseTD1);
BENCHMARK(BM_ParseTD2);
BENCHMARK(BM_ParseTD3);
BENCHMARK(BM_ParseFrenchCard);

}  // namespace

BENCHMARK_MAIN();
