// The internal rate of return of the policy's cash flows, as a spreadsheet's IRR computes it.
#pragma once

#include <cstdint>

namespace calc::detail {

// The premium at the start of each payment year (months 0, 12, ... up to the horizon) and the
// payout at the end of every month from 1 to `months`; with `payoutsLeft` 1, one more payout
// at the end of the last month: the rate then makes a deposit fed with the premiums and
// drained by the payouts hold exactly one payout at the end, where the calculation counts it
// dry (a model of the threshold that leaves out the roundings).
struct CashFlows {
    std::int32_t premium;
    std::int32_t years;
    float payout;
    std::int64_t months;
    int payoutsLeft = 0;
};

struct MonthlyRate {
    bool found = false;
    double rate = 0.0;  // a month, as a fraction
};

// The monthly rate in (-1, 1] at which the cash flows' present value is 0 (premiums paid,
// payouts received), where their present value changes sign between -1 and 1: a pair of
// adjacent Doubles between which it changes sign, the one of the smaller present value.
// `guess`, a rate near it (or NaN), shortens the search. Must be called while the library's
// floating-point mode is in force.
MonthlyRate internalMonthlyRate(const CashFlows& flows, double guess);

// The slope of the threshold's model (payoutsLeft 1) at its monthly rate `monthly`: by how many
// months the month at which the deposit holds one payout moves per percent of yearly rate.
// Its present value's change with the rate, over the change of a month at the end (the
// deposit's balance of one payout earns its interest and pays one payout: p (1 - i)). NaN
// where it cannot be told.
double modelMonthsPerPercent(const CashFlows& flows, double monthly);

}  // namespace calc::detail
