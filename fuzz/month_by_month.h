// The deposit counted month by month with no shortcut at all, for comparing with the
// calculation where the run is short enough to count.
//
// Every operation is rounded to Extended (a 64-bit significand, to nearest with ties to
// even), stored as a Double, and where a Single is assigned, rounded to a Single. Where the
// machine has the x87 80-bit format that is `long double`; elsewhere MPFR does the Extended
// rounding.
#pragma once

#include <cstdint>

namespace fuzz {

struct CountedRun {
    std::int64_t totalMonths = 0;
    float balance = 0.0f;
    float totalReceived = 0.0f;
    double checkTotal = 0.0;  // Double(totalReceived) + Double(balance)
    bool notice = false;
    bool finished = false;  // false: more months than the budget
};

// Payment years below 100 only (a hundred and more are the calculation's own choice);
// counts at most (100 - years) × 12 drawdown months.
// The payment years, each but a year that leaves the balance as it found it (every later year
// does the same), then the drawdown: until the balance is no longer above the payout, or
// for fewer than 100 payment years until the horizon. From 100 on, a balance that repeats
// the one of two months before never ends the drawdown, and the state after a hundred
// payment years is the answer. Counts at most `budget` months; beyond, `finished` is false.
CountedRun countEveryMonth(std::int32_t premium, std::int32_t years, float payout, float rate,
                           std::int64_t budget);

// Single(Double(Extended(months) × payout)): what the policy pays in `months` months.
float receivedIn(std::int32_t months, float payout);

}  // namespace fuzz
