// Steps of the account in whole numbers of ulps (whole_numbers.cpp has the argument): the
// drawdown's months where the step changes every few months, and whole payment years.
#pragma once

#include <cstdint>

#include "account_step.h"
#include "bits.h"
#include "runs.h"
#include "wide_arith.h"

namespace calc::detail {

// A payout (or a premium, paid in as a negative payout) as mantissa × 2^exponent, with the
// mantissa below 2^31.
struct PayoutParts {
    bool negative = false;
    std::int64_t mantissa = 0;
    int exponent = 0;
};
PayoutParts payoutParts(float payout);
PayoutParts premiumAsPayout(std::int32_t premium);

// One step b -> b f - p on the magnitudes of one cell, in whole numbers: the exact result is
//     m f - s p / u = m + (m A + C) / 2^64,   A = (f - 1) 2^64,   C = -s p 2^64 / u,
// with A whole and C taken down to a whole number, split in 32-bit halves.
class WholeNumberStep {
public:
    WholeNumberStep() = default;
    // 1. Sets up the step of factor offset A for the cell of `point`; usable() is false where
    // the payout is too large for the cell (2^26 ulps or more).
    WholeNumberStep(std::int64_t factorOffset, const PayoutParts& payout, const CellPoint& point);

    bool usable() const { return m_usable; }

    // 2. The step from magnitude m, if it lands by the whole-number rule: its step in ulps and
    // where the exact value lies from the target, in ulps. False where the exact value lies
    // within the margin of a half, or the target leaves the cell (or lands on its lowest
    // magnitude, whose neighbour below lies on a finer grid).
    bool from(std::int64_t m, std::int64_t& step, double& offset) const {
        std::uint64_t rest = 0;
        return from(m, step, offset, rest);
    }
    // The same, also giving the fraction moved by a half (r of split).
    bool from(std::int64_t m, std::int64_t& step, double& offset, std::uint64_t& rest) const {
        std::int64_t whole = 0;
        std::uint64_t fraction = 0;
        parts(m, whole, fraction);
        rest = fraction ^ kHalf;
        if (nearHalf(rest)) return false;
        step = whole + (fraction >= kHalf ? 1 : 0);
        const std::int64_t target = m + step;
        if (target <= m_cellLow || target >= m_cellHigh) return false;
        offset = static_cast<double>(whole - step) + static_cast<double>(fraction) * kTwoToMinus64;
        return true;
    }

    // W = m A + C + 2^63 as s 2^64 + r (0 <= r < 2^64): s is the step, and the exact value
    // lies within the margin of a half exactly when r lies within it of 0 (mod 2^64).
    void split(std::int64_t m, std::int64_t& step, std::uint64_t& rest) const {
        std::int64_t whole = 0;
        std::uint64_t fraction = 0;
        parts(m, whole, fraction);
        step = whole + (fraction >= kHalf ? 1 : 0);
        rest = fraction ^ kHalf;
    }

    std::int64_t cellLow() const { return m_cellLow; }
    std::int64_t cellHigh() const { return m_cellHigh; }

    // The margin, in units of 2^-64 ulps: 2^-27 ulps (the roundings of the step) and the two
    // units that flooring C and the fraction may lose.
    static constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kMargin = (std::uint64_t{1} << 37) + 2;
    static constexpr double kTwoToMinus64 = 1.0 / 18446744073709551616.0;

    // Whether a fraction moved by one half (r = fraction ^ 2^63) lies within the margin of 0
    // modulo 2^64: the fraction then lies within it of one half.
    static bool nearHalf(std::uint64_t r) { return r + (kMargin - 1) < 2 * kMargin - 1; }

private:
    // 3. m A + C (m >= 0) as whole 2^64 + fraction, 0 <= fraction < 2^64: the 128-bit sum in
    // two's complement, whose high word is the whole part.
    void parts(std::int64_t m, std::int64_t& whole, std::uint64_t& fraction) const {
        // |A| and its sign are kept apart: this is the hot path of every whole-number step.
        const U128 product = multiplyWide(static_cast<std::uint64_t>(m), m_aMagnitude);
        const U128 sum = (m_aNegative ? negated(product) : product) + m_c;
        whole = fromTwosComplement64(sum.hi);
        fraction = sum.lo;
    }

    bool m_usable = false;
    std::uint64_t m_aMagnitude = 0;  // |A|
    bool m_aNegative = false;
    U128 m_c;  // C, two's complement in 128 bits
    std::int64_t m_cellLow = 0, m_cellHigh = 0;
};

// The drawdown's months in whole numbers: from `balance`, at most `monthsLeft` of them, while
// the balance stays above the payout; months = 0 where none can be taken.
class WholeNumberMonths {
public:
    WholeNumberMonths(double factor, float payout);
    // Whether months of this factor and payout can be taken in whole numbers at all.
    bool usable() const { return m_usable; }
    Run step(float balance, std::int64_t monthsLeft) const;

private:
    std::int64_t growingMonths(const WholeNumberStep& month, std::int64_t& m,
                               std::int64_t monthsLimit) const;
    std::int64_t decliningMonths(const WholeNumberStep& month, std::int64_t& m,
                                 std::int64_t monthsLimit) const;

    float m_payout;
    bool m_usable = false;
    std::int64_t m_factorOffset = 0;  // A
};

// A payment year in whole numbers: the premium, then twelve months, all within one cell.
// With a negative factor the months swing the balance from one sign to the other, its
// magnitude staying in the same cell; after twelve of them the sign is back.
class WholeNumberYears {
public:
    WholeNumberYears(std::int32_t premium, double factor, float payout);

    // Sets up the cell of `point` (for the balance at the start of a year, after which the
    // months' signs follow); false where a year cannot be taken in whole numbers there.
    bool setCell(const CellPoint& point);

    // Years from magnitude m of the cell last set, at most `yearsLimit`: the first in whole
    // numbers, each month's magnitude into `months` (months[k - 1] after month k), and how
    // many years in a row, the first included, keep every month's step, each moving the
    // balance by the same `yearStep` ulps. 0 where the first year cannot be taken so.
    std::int64_t yearsFrom(std::int64_t m, std::int64_t yearsLimit, std::int64_t months[12],
                           std::int64_t& yearStep) const;

    // The sign of the balance after month k of a year that started with sign `start`.
    int signAfter(int start, int month) const {
        return m_factorSign > 0 || month % 2 == 0 ? start : -start;
    }

private:
    PayoutParts m_premium, m_payout;
    bool m_usable = false;
    int m_factorSign = 1;
    std::int64_t m_factorOffset = 0;  // (|f| - 1) 2^64
    // The month from a balance of the year's starting sign, and from one of the other sign.
    WholeNumberStep m_payIn, m_monthFromStartSign, m_monthFromOtherSign;
};

}  // namespace calc::detail
