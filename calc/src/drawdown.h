// The drawdown phase of the break-even calculation.
#pragma once

#include <cstdint>
#include <functional>

#include "account_step.h"

namespace calc::detail {

struct Drawdown {
    float balance = 0.0f;
    std::int64_t months = 0;
    bool horizonReached = false;
};

// A horizon that no drawdown reaches unless it never ends. A month maps the balance
// monotonically (non-decreasing for a positive factor, non-increasing for a negative one), so
// until the balance repeats it visits each Single at most once, or twice for a negative
// factor: a drawdown that ends, ends within 2^34 months; one that reaches this never ends.
constexpr std::int64_t kEndless = std::int64_t{1} << 62;

// Told about the drawdown as it goes: the month count after a step, how many months the step
// took (1, or a stretch taken at once), and the balance it left.
using DrawdownObserver =
    std::function<void(std::int64_t months, std::int64_t count, float balance)>;

// The months after the payment years: while the balance is above the payout, one month at
// a time, until the month count reaches `horizonMonths` (at least 1; kEndless for none).
// Gives exactly what stepping every month gives, but takes long stretches of months at once;
// `observer`, when set, hears of every step in order.
Drawdown runDrawdown(float balance, std::int64_t horizonMonths, double factor, float payout,
                     const DrawdownObserver& observer = {});

}  // namespace calc::detail
