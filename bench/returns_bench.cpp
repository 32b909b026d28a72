// Speed of what the policy returns: the table of horizons (twelve horizons and a typed one,
// each rate searched with the calculation itself, the runs shared) and the table of rates
// (fourteen runs), natively, for the window's defaults, policies under a hundred payment years
// and the slowest kinds found, of thousands to billions of payment years. The counter `runs`
// is how many runs of the calculation the table of horizons takes. Run by hand:
//   build/test/bench/returns_bench --benchmark_repetitions=3
//   --benchmark_report_aggregates_only=true
// (calc.js in Node: bench/returns_js_bench.mjs.)
#include <benchmark/benchmark.h>
#include <calc/calc.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "floating_point_mode.h"
#include "rate_search.h"

namespace {

struct Kind {
    const char* name;
    const char* premium;
    const char* years;
    const char* payout;
};

const Kind kKinds[] = {
    {"defaults", "1000", "10", "24.93"},
    {"20 years of 5000, 300 a month", "5000", "20", "300"},
    {"99 payment years", "1000", "99", "50"},
    {"tiny payout, 11 years", "649", "11", "5e-44"},
    {"332 years, payouts near the premiums", "46192", "332", "3383.359375"},
    {"10000 years", "1000", "10000", "80"},
    {"66922 years, slow growth at the thresholds", "53877", "66922", "4489.66"},
    {"76104 years, the slowest found", "8699175", "76104", "724922"},
    {"93217 years", "90", "93217", "7.49962"},
    {"100000 years, premiums just ahead of the payouts", "1000", "100000", "83.33"},
    {"1000000 years", "1000", "1000000", "83.3"},
    {"23862138 years", "3", "23862138", "0.249895"},
    {"seven million years of a product crossing a power of two", "365260734", "7240000",
     "30438398"},
    {"2147483647 years, thirteen a year less twelve payouts", "13", "2147483647", "1"},
};

// The typed horizon of the table: 20 years and 6 months of payout.
std::optional<std::int64_t> typedHorizon(const Kind& kind) {
    const std::int64_t years = calc::textToInteger(kind.years);
    return (years > 0 ? years * 12 : 0) + 246;
}

// How many runs of the calculation the table of horizons takes.
double runsOfTable(const Kind& kind) {
    std::vector<std::int64_t> months;
    for (const calc::TableHorizon& h : calc::tableHorizons(kind.years, typedHorizon(kind)))
        months.push_back(h.months);
    const calc::detail::FloatingPointMode mode;
    calc::detail::RateSearch search(calc::textToInteger(kind.premium),
                                    calc::textToInteger(kind.years),
                                    calc::textToSingle(kind.payout), months.back());
    for (const std::int64_t m : months) search.thresholdFor(m);
    return static_cast<double>(search.runs());
}

void horizonTable(benchmark::State& state, const Kind& kind) {
    for (auto _ : state) {
        calc::horizonTable(kind.premium, kind.years, kind.payout, typedHorizon(kind),
                           [](const calc::HorizonRow& row) { benchmark::DoNotOptimize(row); });
    }
    state.counters["runs"] = runsOfTable(kind);
}

void rateTable(benchmark::State& state, const Kind& kind) {
    for (auto _ : state) {
        calc::rateTable(kind.premium, kind.years, kind.payout, "2.8",
                        [](const calc::RateRow& row) { benchmark::DoNotOptimize(row); });
    }
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const Kind& kind : kKinds) {
        benchmark::RegisterBenchmark((std::string("horizons: ") + kind.name).c_str(), horizonTable,
                                     kind)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("rates: ") + kind.name).c_str(), rateTable, kind)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
