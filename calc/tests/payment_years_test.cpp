// Payment years of 100 and more against paying every year and counting every month; the
// cases that take many millions of years to count are labelled slow.
#include <calc/calc.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "counted_run.h"
#include "float_bits.h"
#include "fragile_inputs.h"
#include "plain_month.h"

namespace {

using float_bits::bitsOf;

// A text that reads back as exactly the Single given.
std::string textOf(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// A hundred payment years and more, up to 2147483647, against paying every year and counting
// every drawdown month: balances that settle on a fixed point within a few years or after
// creeping for a long time, grow or decline slowly with a step that changes every few years,
// grow to an infinity, swing in sign under a negative factor, or turn into a NaN; drawdowns that
// end by themselves, and ones that never end. Inputs whose count would take too long are left out;
// enough must remain.
TEST(PaymentYears, AgreeWithCountingEveryMonth) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    const std::uint64_t seed = 20261213;
    std::mt19937_64 rng(seed);
    const std::int32_t premiums[] = {0, 1, 13, 1000, -1000, 100000, 2147483647, -2147483647 - 1};
    const char* payouts[] = {"0",  "1",      "24.93", "-1",  "-1e-45", "1e-40",
                             "50", "-24.93", "0.5",   "1e6", "-1e6",   "100"};
    const char* rates[] = {"0",        "2.8",      "-2.8",     "0.1",       "-0.1",
                           "0.0001",   "-0.0001",  "0.000001", "-0.000001", "-2400",
                           "-2399.99", "-2400.01", "1200",     "100",       "-100",
                           "0.05",     "-0.05",    "1e39",     "-1200"};
    std::uniform_real_distribution<double> logYears(0.0, std::log(2147483548.0));
    std::uniform_real_distribution<double> logRate(-6.0, 0.5);
    constexpr std::int64_t kBudget = 120'000;
    int compared = 0, neverEnding = 0, ended = 0;
    for (int i = 0; i < 3000; ++i) {
        std::int32_t premium = rng() % 4 == 0 ? static_cast<std::int32_t>(rng() % 20001) - 10000
                                              : premiums[rng() % std::size(premiums)];
        const auto years =
            static_cast<std::int32_t>(100 + static_cast<std::int64_t>(std::exp(logYears(rng))) - 1);
        std::string payout = payouts[rng() % std::size(payouts)];
        // One in three rates is a slow growth or decline, years and years of changing steps,
        // either steady or swinging in sign each month (rates near -2400 %).
        const double slow = (rng() % 2 ? 1 : -1) * std::pow(10.0, logRate(rng));
        std::string slowRate = calc::doubleToText(rng() % 2 ? slow : -2400.0 + slow / 1000.0);
        std::string rate = rng() % 3 == 0 ? slowRate : rates[rng() % std::size(rates)];
        // A third of the inputs from the fragile classes (fragile_inputs.h): ties, premiums
        // paid in on a tie, factors far from 1, tiny payouts.
        if (rng() % 3 == 0) {
            if (rng() % 3 == 0) premium = fragile::tiePremium(rng);
            switch (rng() % 4) {
            case 0: payout = textOf(fragile::tinyPayout(rng)); break;
            // Small positive payouts: a decline through every binade down to the payout.
            case 1:
                payout = textOf(static_cast<float>(fragile::logUniform(rng, 1e-35, 1.0)));
                break;
            default: payout = textOf(fragile::tiePayout(rng)); break;
            }
            switch (rng() % 4) {
            case 0: rate = textOf(fragile::tieRate(rng)); break;
            case 1: rate = textOf(fragile::swingTieRate(rng)); break;
            case 2: rate = textOf(fragile::farRate(rng)); break;
            default: rate = textOf(static_cast<float>(-fragile::logUniform(rng, 1e-3, 1.0))); break;
            }
        }
        const float payoutRead = calc::textToSingle(payout);
        const plain::Stepped expected =
            plain::stepEveryMonth(premium, years, payoutRead, calc::textToSingle(rate), kBudget);
        if (!expected.finished) continue;
        ++compared;
        (expected.notice ? neverEnding : ended) += 1;
        const auto r =
            calc::runBreakEven(std::to_string(premium), std::to_string(years), payout, rate);
        const std::string inputs = "seed " + std::to_string(seed) + " case " + std::to_string(i) +
                                   ": " + std::to_string(premium) + ", " + std::to_string(years) +
                                   ", " + payout + ", " + rate;
        ASSERT_EQ(r.balance, calc::singleToText(expected.balance))
            << inputs << " balance bits " << bitsOf(expected.balance);
        ASSERT_EQ(r.checkEquation, equationOf(expected, payoutRead)) << inputs;
        ASSERT_EQ(r.noticeDue, expected.notice) << inputs;
    }
    EXPECT_GE(compared, 1000) << neverEnding << " never ending, " << ended << " ended";
    EXPECT_GE(neverEnding, 100);
    EXPECT_GE(ended, 100);
}

// Balances that creep by a few ulps a year for millions of years before they settle, and
// swings in sign that shrink year by year, against paying every year.
TEST(PaymentYearsSlow, CreepingForMillionsOfYearsAgreesWithCountingEveryMonth) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    const CountedCase cases[] = {
        {"one a year up to 2^24, then still", "1", "2147483647", "0", "0"},
        {"thirteen a year less twelve payouts", "13", "2147483647", "1", "0"},
        {"three a year, stopped inside the creep", "3", "5000000", "0", "0"},
        {"a tiny rate on a small premium", "7", "3000000", "0", "0.000001"},
        {"a tiny negative rate, a payout above the premium", "1000", "5000000", "90000", "-0.0001"},
        {"subnormal payouts with a tiny rate", "0", "2000000", "-1e-45", "0.000001"},
        {"a swing near -2400 that settles", "1", "2147483647", "0", "-2400"},
        {"growth of 0.08 % a year through every binade, stopped short of the overflow", "0",
         "228086", "1e-45", "0.08"},
        // A factor of 1 + 4.47e-8, less than the share of a month the roundings may take:
        // the balance settles at -2^46 after about 16.6 million years, where a growth bound
        // that forgot the roundings would run it to an infinity.
        {"a factor just above 1 that settles instead of growing", "-4194304", "2147483647",
         "2659.56525", "5.36441803e-05"},
    };
    expectEachSameAsCounting(cases, 400'000'000);
}

}  // namespace
