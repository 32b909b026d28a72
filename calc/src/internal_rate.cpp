// The internal rate of return of the cash flows a spreadsheet would list for the policy: the
// premium P paid at the start of each payment year, months 12 j, and the payout p received at
// the end of every month m = 1 .. T. At a monthly rate i, with v = 1 / (1 + i), their present
// value is
//     p (v + v^2 + ... + v^T) - P (1 + v^12 + ... + v^(12 (n - 1))),
// n the premiums paid by month T. Each sum is a geometric one, taken over the bits of its
// count in O(log T) products, so that month counts up to 2^40 cost no more than a few
// hundred: never term by term.
//
// The sums' ratio must stay at most 1, so that no power overflows: for i >= 0 it is v; for
// i < 0 the present value is multiplied by (1 + i)^T > 0, which keeps its sign, and becomes
//     p (1 + u + ... + u^(T-1)) - P u^(T - 12 (n - 1)) (1 + u^12 + ... + u^(12 (n - 1)))
// with u = 1 + i. Both forms are the present value at i = 0, p T - P n, so the function is
// continuous there. Everything is in Extended arithmetic, with every product and sum kept at
// 64 bits: the same bits on every machine.
#include "internal_rate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bits.h"
#include "extended.h"
#include "threshold_guesses.h"

namespace calc::detail {
namespace {

// 1 + x + ... + x^(n-1), and x^n, by the bits of n from the top: the sum of 2k terms is the
// sum of k terms times 1 + x^k, and one term more adds x^k.
struct Geometric {
    Extended sum;
    Extended power;
};

Geometric geometric(Extended x, std::uint64_t n) {
    Geometric g{Extended(0.0), Extended(1.0)};
    int top = 63;
    while (top >= 0 && ((n >> top) & 1u) == 0) --top;
    for (int bit = top; bit >= 0; --bit) {
        g.sum = g.sum + g.power * g.sum;
        g.power = g.power * g.power;
        if (((n >> bit) & 1u) != 0) {
            g.sum = g.sum + g.power;
            g.power = g.power * x;
        }
    }
    return g;
}

// The present value at the monthly rate i, multiplied by (1 + i)^T where i < 0.
Extended scaledPresentValue(const CashFlows& f, std::uint64_t premiums, double i) {
    const auto months = static_cast<std::uint64_t>(f.months);
    const Extended payout(f.payout), premium(f.premium);
    if (i < 0.0) {
        const Extended u = Extended(1.0) + Extended(i);
        Extended paid(0.0);
        if (premiums > 0) {
            const Geometric years = geometric(geometric(u, 12).power, premiums);
            const Extended afterLast = geometric(u, months - 12 * (premiums - 1)).power;
            paid = premium * afterLast * years.sum;
        }
        // A payout left at month T counts at u^0 = 1.
        const Extended left = f.payoutsLeft != 0 ? payout : Extended(0.0);
        return payout * geometric(u, months).sum + left - paid;
    }
    const Extended v = Extended(1.0) / (Extended(1.0) + Extended(i));
    const Extended paid = premium * geometric(geometric(v, 12).power, premiums).sum;
    const Geometric received = geometric(v, months);
    const Extended left = f.payoutsLeft != 0 ? payout * received.power : Extended(0.0);
    return payout * v * received.sum + left - paid;
}

std::uint64_t premiumsPaid(const CashFlows& f) {
    // The premiums paid by month T: at months 0, 12, ... up to T.
    if (f.years <= 0 || f.months < 0) return 0;
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(f.years),
                                   static_cast<std::uint64_t>(f.months / 12) + 1);
}

// The value at month T of the premiums paid in less the payouts drawn (and the payouts left),
// at the monthly rate i: the present value, negated, carried to month T.
Extended valueAtEnd(const CashFlows& f, double i) {
    const Extended scaled = scaledPresentValue(f, premiumsPaid(f), i);
    if (i < 0.0) return Extended(0.0) - scaled;
    const Extended v = Extended(1.0) / (Extended(1.0) + Extended(i));
    return (Extended(0.0) - scaled) / geometric(v, static_cast<std::uint64_t>(f.months)).power;
}

// Doubles in their order as whole numbers (as rateKey does for Singles).
std::int64_t doubleKey(double x) {
    const auto bits = bitCast<std::uint64_t>(x);
    const auto magnitude = static_cast<std::int64_t>(bits & ~(std::uint64_t{1} << 63));
    return (bits >> 63) != 0 ? -magnitude : magnitude;
}

double doubleOfKey(std::int64_t key) {
    const std::uint64_t magnitude =
        key < 0 ? 0u - static_cast<std::uint64_t>(key) : static_cast<std::uint64_t>(key);
    return bitCast<double>(key < 0 ? magnitude | (std::uint64_t{1} << 63) : magnitude);
}

// A guess's first stride from the seed: 2^36 Doubles, 2^-16 of the rate.
constexpr std::int64_t kFirstStride = std::int64_t{1} << 36;

struct End {
    GuessPoint point;  // y: the scaled present value, of the sign it has at -1 turned negative
    int sign;          // the sign of the scaled present value, in Extended: -1, 0 or 1
};

}  // namespace

MonthlyRate internalMonthlyRate(const CashFlows& f, double guess) {
    if (f.months < 0 || !std::isfinite(f.payout)) return {};
    const std::uint64_t premiums = premiumsPaid(f);
    int flip = 1;
    auto at = [&](std::int64_t key) {
        const double i = doubleOfKey(key);
        const Extended value = scaledPresentValue(f, premiums, i);
        const int sign = value < Extended(0.0) ? -1 : Extended(0.0) < value ? 1 : 0;
        return End{{key, i, value.toDouble() * flip}, sign};
    };
    End a = at(doubleKey(-1.0));
    flip = a.sign > 0 ? -1 : 1;
    a.point.y *= flip;
    End b = at(doubleKey(1.0));
    if (a.sign == 0 || b.sign == 0 || a.sign == b.sign) return {};
    // Cash flows that balance exactly (the payouts add up to the premiums) have the rate 0,
    // which the search would only come near: the present value there is exact.
    if (at(0).sign == 0) return {true, 0.0};
    ThresholdGuesses guesses(doubleKey, kFirstStride);
    if (guess > -1.0 && guess < 1.0) guesses.seed(doubleKey(guess), 0.0);
    while (b.point.key - a.point.key > 1) {
        const End p = at(guesses.next(a.point, b.point, 0.0));
        if (p.sign == 0) return {true, p.point.x};
        (p.sign == a.sign ? a : b) = p;
    }
    return {true, std::fabs(a.point.y) <= std::fabs(b.point.y) ? a.point.x : b.point.x};
}

double modelMonthsPerPercent(const CashFlows& f, double monthly) {
    // A step of 2^-20 of the rate, and at least 2^-40 a month.
    const double step =
        (Extended(std::fabs(monthly)) * Extended(0x1p-20) + Extended(0x1p-40)).toDouble();
    const double stepped = (Extended(monthly) + Extended(step)).toDouble();
    const Extended rise = valueAtEnd(f, stepped) - valueAtEnd(f, monthly);
    const Extended perPercent = rise / (Extended(step) * Extended(1200.0));
    const Extended perMonth = Extended(f.payout) * (Extended(1.0) - Extended(monthly));
    return (perPercent / perMonth).toDouble();
}

}  // namespace calc::detail
