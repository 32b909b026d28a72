// Speed of long calculations: the drawdowns and payment years that once froze the window or
// would without their shortcuts, and their neighbours.
// Built with the project, run by hand (medians of repeated runs):
//   build/test/bench/drawdown_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <calc/calc.h>

namespace {

struct Kind {
    const char* name;
    const char* premium;
    const char* years;
    const char* payout;
    const char* rate;
};

const Kind kKinds[] = {
    {"growth every few months, horizon 660000", "1", "-54900", "-1", "0.14"},
    {"growth to infinity, far horizon", "1000", "-2147483648", "-1", "0.01"},
    {"swing near -2400, far horizon", "0", "-2147483648", "-1", "-2399.99"},
    {"swing near -2400, other side", "0", "-2147483648", "-1", "-2400.01"},
    {"swing near -2400, 1e8 years", "0", "-100000000", "-1", "-2399.9999"},
    {"creep through the subnormals", "0", "-2147483648", "-1e-45", "0"},
    {"subnormal creep, tiny rate", "0", "-2147483648", "-1e-45", "0.00011"},
    {"factor 1, payout just over half an ulp", "0", "-2147483648", "-0.50000006", "0"},
    {"factor 1, payout half an ulp at 2^24", "0", "-2147483648", "-1", "0"},
    {"rate 0", "0", "-2147483648", "-1", "0"},
    {"rate 0.00011", "0", "-2147483648", "-1", "0.00011"},
    {"rate 0.0002", "0", "-2147483648", "-1", "0.0002"},
    {"rate 0.001", "0", "-2147483648", "-1", "0.001"},
    {"rate 0.01", "0", "-2147483648", "-1", "0.01"},
    {"rate 1", "0", "-2147483648", "-1", "1"},
    {"rate 0, 1e8 years", "0", "-100000000", "-1", "0"},
    {"rate 0.00011, 1e8 years", "0", "-100000000", "-1", "0.00011"},
    {"rate 0.0002, 1e8 years", "0", "-100000000", "-1", "0.0002"},
    {"rate 0.001, 1e8 years", "0", "-100000000", "-1", "0.001"},
    {"rate 0.01, 1e8 years", "0", "-100000000", "-1", "0.01"},
    {"rate 1, 1e8 years", "0", "-100000000", "-1", "1"},
    {"rate 0.1, horizon 1e6", "0", "-83233", "-1", "0.1"},
    {"rate 0.3, horizon 1e6", "0", "-83233", "-1", "0.3"},
    // Slow growth from a tiny subnormal payout, the horizon just before the overflow.
    {"slow growth from a subnormal, horizon before overflow", "0", "-344410",
     "-1.4012984643248171e-44", "0.05214933305978775"},
    {"slow growth from a subnormal, second", "0", "-360112", "-2.8e-45", "0.0503043902"},
    // Payment years of 100 and more: every year paid, then the drawdown.
    {"100 years, no interest, drawn down over 66 years", "1000", "100", "50", ""},
    {"101 years, drawn below the payout", "1000", "101", "100", "2.8"},
    {"120 years, a drawdown of 281 years", "1000", "120", "24.93", ""},
    {"defaults over 2147483647 years, grown to infinity", "1000", "2147483647", "24.93", "2.8"},
    {"one ulp a year up to 2^24, 2147483647 years", "1", "2147483647", "0", "0"},
    // A debt whose years the runs cover only while paying in is taken as the year's own step.
    {"a debt growing by 5 a year up to 2^27, 2147483647 years", "-5", "2147483647", "0", "0"},
    {"thirteen a year less twelve payouts, a drawdown of 1.4e6 years", "13", "2147483647", "1",
     "0"},
    {"slow growth over 100000 years, a step that changes each year", "100000", "100000", "0.5",
     "0.05"},
    {"slow growth over 100000 years, subnormal payout", "0", "100000", "-1e-45", "0.05"},
    // The slowest found: growth by 0.08 % a year from one subnormal ulp, over just the years
    // that end below the overflow; the step changes every year or two through 277 binades.
    {"slow growth through every binade, 228086 years", "0", "228086", "1e-45", "0.08"},
    {"a swing near -2400 over 2147483647 years", "1", "2147483647", "1", "-2400.01"},
    {"a swing near -2400 over 1000000 years", "0", "1000000", "24.93", "-2400.01"},
    {"a tiny negative rate over 5000000 years", "1000", "5000000", "90000", "-0.0001"},
    {"a decline to a subnormal fixed point that never ends", "1", "1000", "-1e-45", "-0.3"},
    {"a decline through every binade in the drawdown", "13", "10000", "1e-40", "-0.3"},
    {"defaults", "1000", "10", "24.93", "2.8"},
};

void runKind(benchmark::State& state, const Kind& kind) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            calc::runBreakEven(kind.premium, kind.years, kind.payout, kind.rate));
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const Kind& kind : kKinds)
        benchmark::RegisterBenchmark(kind.name, runKind, kind)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
