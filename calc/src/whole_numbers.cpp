// Steps of the account in whole numbers of ulps.
//
// In a cell of the Single grid (account_step.h) with ulp u, a step b -> b f - p from the
// magnitude m has the exact value, in ulps,
//     m f - s p / u = m + (m A + C) / 2^64,   A = (f - 1) 2^64,   C = -s p 2^64 / u,
// s the sign of the balance. For a factor in (0.5, 1.5), f - 1 is a multiple of 2^-53, so A
// is whole; C is taken down to a whole number, which moves the value by less than 2^-64
// ulps. The step itself rounds twice to Extended and twice to Double, each rounding relative
// 2^-64 or 2^-53 of values of at most 1.5 2^24 ulps (a product m f with m < 2^24, a result
// inside the cell): together they move the value by less than 2^-27 ulps. So where the
// fraction of the exact value lies further than that from one half, the Single rounding is
// the nearest whole number, with no Extended or Double needed, as long as the result stays
// inside the cell; elsewhere the step is taken in floating point by the caller.
//
// The margin is kept in units of 2^-64 ulps (WholeNumberStep::kMargin).
#include "whole_numbers.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "wide_arith.h"

namespace calc::detail {
namespace {

constexpr double kTwoToMinus64 = WholeNumberStep::kTwoToMinus64;

bool nearHalf(std::uint64_t r) { return WholeNumberStep::nearHalf(r); }

// floor(a / 2^32) and the remainder, for any a.
void splitAt32(std::int64_t a, std::int64_t& high, std::int64_t& low) {
    high = a >= 0 ? a / 4294967296 : -((-(a + 1)) / 4294967296) - 1;
    low = a - high * 4294967296;
}

// A factor whose months keep the balance in its cell, and its A = (f - 1) 2^64.
bool wholeNumberFactor(double factor, std::int64_t& factorOffset) {
    if (!(factor > 0.5 && factor < 1.5)) return false;
    factorOffset = static_cast<std::int64_t>(std::ldexp(factor - 1.0, 64));
    return true;
}

}  // namespace

PayoutParts payoutParts(float payout) {
    const std::uint32_t bits = bitCast<std::uint32_t>(payout);
    const std::uint32_t field = (bits >> 23) & 0xFFu;
    PayoutParts parts;
    parts.negative = (bits >> 31) != 0;
    parts.mantissa = (bits & 0x7FFFFFu) | (field != 0 ? 0x800000 : 0);
    parts.exponent = (field != 0 ? static_cast<int>(field) : 1) - 150;
    return parts;
}

PayoutParts premiumAsPayout(std::int32_t premium) {
    PayoutParts parts;
    parts.negative = premium > 0;  // paid in: a negative payout
    parts.mantissa = premium < 0 ? -std::int64_t{premium} : std::int64_t{premium};
    return parts;
}

// ---------------------------------------------------------------------------------------
// One step.
// ---------------------------------------------------------------------------------------

WholeNumberStep::WholeNumberStep(std::int64_t factorOffset, const PayoutParts& payout,
                                 const CellPoint& point) {
    assert(payout.mantissa >= 0 && payout.mantissa <= (std::int64_t{1} << 31));
    m_cellLow = std::int64_t{1} << point.cellBits;
    m_cellHigh = 2 * m_cellLow;
    // 1. C = -s p 2^(64 - e) as floor(C / 2^32) and the remainder. A payout of 2^26 ulps or
    // more leaves the cell: C is then 2^90 or more, and none of it is formed.
    const bool cNegative = payout.negative == (point.sign < 0) && payout.mantissa != 0;
    const int shift = payout.exponent + 64 - point.ulpExponent;
    if (!(std::ldexp(static_cast<double>(payout.mantissa), shift) < 0x1p90)) return;
    const std::int64_t mantissa = payout.mantissa;
    std::int64_t cHigh = 0, cLow = 0;
    if (mantissa == 0) {
        // No payout: C = 0, whatever the shift.
    } else if (shift >= 32) {
        cHigh = (cNegative ? -mantissa : mantissa) * (std::int64_t{1} << (shift - 32));
    } else {
        std::int64_t c = 0;  // floor(C)
        if (shift >= 0) {
            c = mantissa << shift;
            if (cNegative) c = -c;
        } else if (shift > -40) {
            const std::int64_t unit = std::int64_t{1} << -shift;
            c = cNegative ? -((mantissa + unit - 1) / unit) : mantissa / unit;
        } else {
            c = cNegative ? -1 : 0;
        }
        splitAt32(c, cHigh, cLow);
    }
    // C = cHigh 2^32 + cLow in 128-bit two's complement.
    const U128 high{cHigh < 0 ? ~std::uint64_t{0} : 0, static_cast<std::uint64_t>(cHigh)};
    m_c = shiftLeft(high, 32) + U128{0, static_cast<std::uint64_t>(cLow)};
    m_aNegative = factorOffset < 0;
    m_aMagnitude = magnitudeOf(factorOffset);
    m_usable = true;
}

// ---------------------------------------------------------------------------------------
// The drawdown's months.
// ---------------------------------------------------------------------------------------

// Where the balance grows or falls by a changing number of ulps each month (a positive
// factor in (0.5, 1.5), the step growing every few months), the months are stepped in whole
// numbers: the same step for as many months as it provably holds, or one month at a time in
// pure integer arithmetic where it changes within a few dozen months.
WholeNumberMonths::WholeNumberMonths(double factor, float payout) : m_payout(payout) {
    m_usable = std::isfinite(payout) && wholeNumberFactor(factor, m_factorOffset);
}

namespace {

// How many more months (at most `most`) after the one from magnitude m may keep its step:
// while the offset from the target, drifting by step (f - 1) ulps a month, stays clear of
// one half, and the target stays in the cell. The 1e-7 keeps the prediction, made in Doubles,
// on the safe side; the caller checks the last month in whole numbers anyway.
std::int64_t sameStepMonths(const WholeNumberStep& month, std::int64_t m, std::int64_t step,
                            double offset, double driftPerUlpOfStep, std::int64_t most) {
    std::int64_t n = most;
    const double drift = static_cast<double>(step) * driftPerUlpOfStep;
    auto limit = [&n](double more) {
        if (more < static_cast<double>(n)) n = more > 0.0 ? static_cast<std::int64_t>(more) : 0;
    };
    if (drift > 0.0) limit((0.5 - 1e-7 - offset) / drift);
    if (drift < 0.0) limit((offset + 0.5 - 1e-7) / -drift);
    if (step > 0) n = std::min(n, (month.cellHigh() - 1 - (m + step)) / step);
    if (step < 0) n = std::min(n, ((m + step) - month.cellLow() - 1) / -step);
    return n;
}

}  // namespace

Run WholeNumberMonths::step(float balance, std::int64_t monthsLeft) const {
    Run none;
    if (!m_usable) return none;
    CellPoint point;
    if (!cellPointOf(balance, point)) return none;
    const WholeNumberStep month(m_factorOffset, payoutParts(m_payout), point);
    if (!month.usable()) return none;
    const std::int64_t cellLow = month.cellLow(), cellHigh = month.cellHigh();
    const double payoutInUlps = static_cast<double>(m_payout) / powerOfTwo(point.ulpExponent);
    // A drawdown month from magnitude m: taken only while the balance is above the payout,
    // and never a month that leaves it as it was (a fixed point, which the caller jumps).
    auto monthFrom = [&](std::int64_t m, std::int64_t& step, double& offset) {
        const double magnitude = static_cast<double>(m);
        if (!(point.sign > 0 ? magnitude > payoutInUlps : -magnitude > payoutInUlps)) return false;
        return month.from(m, step, offset) && step != 0;
    };
    // Whether the balance stays above the payout for every magnitude of the cell.
    const bool payoutClear = point.sign > 0 ? payoutInUlps < static_cast<double>(cellLow)
                                            : -payoutInUlps >= static_cast<double>(cellHigh);
    // Runs of a constant step shorter than this go through the integer months.
    constexpr std::int64_t kShortRun = 64;
    const double driftPerUlpOfStep = static_cast<double>(m_factorOffset) * kTwoToMinus64;
    std::int64_t m = point.magnitude;
    std::int64_t months = 0;
    std::int64_t step = 0;
    double offset = 0.0;
    while (months < monthsLeft && monthFrom(m, step, offset)) {
        if (payoutClear &&
            std::fabs(static_cast<double>(step) * driftPerUlpOfStep) * kShortRun > 1.0) {
            const std::int64_t taken = step > 0 && m_factorOffset > 0
                                           ? growingMonths(month, m, monthsLeft - months)
                                           : decliningMonths(month, m, monthsLeft - months);
            if (taken > 0) {
                months += taken;
                continue;
            }
        }
        // The same step for n more months, checked at month n: every test is monotone along
        // m + i step, so checking month n covers the months between.
        const std::int64_t n =
            sameStepMonths(month, m, step, offset, driftPerUlpOfStep, monthsLeft - months - 1);
        std::int64_t sameStep = 0;
        double ignored = 0.0;
        if (n >= 2 && monthFrom(m + n * step, sameStep, ignored) && sameStep == step) {
            m += (n + 1) * step;
            months += n + 1;
        } else {
            m += step;
            ++months;
        }
    }
    Run run;
    run.steps = months;
    run.balance = singleOf(point.sign, m, point.ulpExponent);
    return run;
}

// Months in pure integer arithmetic, while the step changes within a few dozen months. With
// W = m A + C + 2^63 = s 2^64 + r (WholeNumberStep::split), the next magnitude m + s has
// W + s A: with D = s A, the month adds D to r, and a carry (a borrow when D < 0) moves s by
// one and D by A. While |D| < 2^63 a month carries at most once. Each loop leaves at the
// first month that is not clear of a boundary, that leaves the cell, or whose step is 0 or
// too large for D. Both are entered only where the payout is clear of the whole cell.
//
// Growth, the common case (s > 0, A > 0): only the top of the cell can end it. Where the step
// holds for several months, the months up to the next carry are taken at once: r, m and the
// target only grow along them, so checking the last month covers the ones between.
std::int64_t WholeNumberMonths::growingMonths(const WholeNumberStep& month, std::int64_t& m,
                                              std::int64_t monthsLimit) const {
    const std::int64_t cellHigh = month.cellHigh();
    std::int64_t s = 0;
    std::uint64_t r = 0;
    month.split(m, s, r);
    const auto a = static_cast<std::uint64_t>(m_factorOffset);
    const std::int64_t largestStep = INT64_MAX / m_factorOffset;
    // An increment below this leaves the step alone for at least eight months.
    constexpr std::uint64_t kLongRunIncrement = std::uint64_t{1} << 61;
    std::int64_t months = 0;
    if (s <= largestStep) {
        auto d = static_cast<std::uint64_t>(s) * a;
        while (true) {
            if (months >= monthsLimit || nearHalf(r) || m >= cellHigh - s) return months;
            if (d < kLongRunIncrement) {
                const std::uint64_t more = ~r / d;
                if (more < static_cast<std::uint64_t>(monthsLimit - months) &&
                    !nearHalf(r + more * d)) {
                    const auto run = static_cast<std::int64_t>(more) + 1;
                    if (m + run * s < cellHigh) {
                        m += run * s;
                        months += run;
                        r += static_cast<std::uint64_t>(run) * d;
                        ++s;
                        d += a;  // no overflow: d < 2^61 and a < 2^63
                        continue;
                    }
                }
            }
            m += s;
            ++months;
            const std::uint64_t before = r;
            r += d;
            if (r < before) {
                if (++s > largestStep) break;
                d += a;
            }
        }
    }
    // Near the top of the cell s (f - 1) may pass 1/2, and then 1: D = s A is kept in 128
    // bits, and a month moves s by the whole part of D and the carry.
    U128 d = multiplyWide(static_cast<std::uint64_t>(s), a);
    while (months < monthsLimit) {
        if (nearHalf(r) || m >= cellHigh - s) return months;
        m += s;
        ++months;
        const std::uint64_t before = r;
        r += d.lo;
        const std::uint64_t change = d.hi + (r < before ? 1 : 0);
        if (change != 0) {
            if (change >= static_cast<std::uint64_t>(cellHigh)) return months;
            s += static_cast<std::int64_t>(change);
            d = change == 1 ? d + U128{0, a} : multiplyWide(static_cast<std::uint64_t>(s), a);
        }
    }
    return months;
}

// Every other sign of step and factor: a month at a time, both ends of the cell watched.
// Where |s A| may reach 2^63 (a step of 1 / (2 |f - 1|) ulps or more), D is kept in 128 bits
// and a month moves s by the high word of D and the carry.
std::int64_t WholeNumberMonths::decliningMonths(const WholeNumberStep& month, std::int64_t& m,
                                                std::int64_t monthsLimit) const {
    const std::int64_t cellLow = month.cellLow(), cellHigh = month.cellHigh();
    std::int64_t s = 0;
    std::uint64_t r = 0;
    month.split(m, s, r);
    if (s == 0 || m_factorOffset == 0) return 0;
    const std::int64_t largestStep =
        INT64_MAX / (m_factorOffset < 0 ? -m_factorOffset : m_factorOffset);
    std::int64_t months = 0;
    if ((s < 0 ? -s : s) <= largestStep) {
        std::int64_t d = s * m_factorOffset;
        while (months < monthsLimit) {
            const std::int64_t target = m + s;
            if (nearHalf(r) || target <= cellLow || target >= cellHigh) return months;
            m = target;
            ++months;
            const std::uint64_t before = r;
            if (d >= 0) {
                r += static_cast<std::uint64_t>(d);
                if (r >= before) continue;
                ++s;
            } else {
                r -= static_cast<std::uint64_t>(-d);
                if (r <= before) continue;
                --s;
            }
            if (s == 0) return months;
            if ((s < 0 ? -s : s) > largestStep) break;
            d = s * m_factorOffset;
        }
        if (months >= monthsLimit) return months;
    }
    U128 d = multiplySigned(s, m_factorOffset);  // D = s A
    while (months < monthsLimit) {
        const std::int64_t target = m + s;
        if (nearHalf(r) || target <= cellLow || target >= cellHigh) break;
        m = target;
        ++months;
        const std::uint64_t before = r;
        r += d.lo;
        const std::int64_t change = fromTwosComplement64(d.hi + (r < before ? 1 : 0));
        if (change != 0) {
            s += change;
            if (s == 0) break;
            d = multiplySigned(s, m_factorOffset);
        }
    }
    return months;
}

// ---------------------------------------------------------------------------------------
// Payment years.
// ---------------------------------------------------------------------------------------

WholeNumberYears::WholeNumberYears(std::int32_t premium, double factor, float payout)
    : m_premium(premiumAsPayout(premium)), m_payout(payoutParts(payout)) {
    m_factorSign = factor < 0.0 ? -1 : 1;
    m_usable = std::isfinite(payout) && wholeNumberFactor(std::fabs(factor), m_factorOffset);
}

// A month's magnitude is m |f| - s' p / u with s' the sign of its result: the balance's own
// sign for a positive factor, the other one for a negative factor. So the month from a
// balance of sign s is the whole-number step set up for the sign s f.
bool WholeNumberYears::setCell(const CellPoint& point) {
    if (!m_usable) return false;
    CellPoint resultSign = point;
    resultSign.sign = point.sign * m_factorSign;
    m_payIn = WholeNumberStep(0, m_premium, point);
    m_monthFromStartSign = WholeNumberStep(m_factorOffset, m_payout, resultSign);
    resultSign.sign = -resultSign.sign;
    m_monthFromOtherSign = WholeNumberStep(m_factorOffset, m_payout, resultSign);
    return m_payIn.usable() && m_monthFromStartSign.usable() && m_monthFromOtherSign.usable();
}

// Years that keep every step, as runs do for any cycle but in whole numbers: while each of
// the year's twelve months keeps its step, every position of the year moves by the year's
// step Y ulps a year, and each month's fraction (r of WholeNumberStep::split) by Y A modulo
// 2^64. A month keeps its step as long as its fraction, moving steadily one way, neither
// wraps around nor comes within the margin of it: the allowed fractions are those from the
// margin to 2^64 less the margin. The premium's fraction is a constant and holds every year
// where it holds once. The cell bounds the lowest and the highest position of the year.
std::int64_t WholeNumberYears::yearsFrom(std::int64_t m, std::int64_t yearsLimit,
                                         std::int64_t months[12], std::int64_t& yearStep) const {
    if (yearsLimit <= 0) return 0;
    const std::int64_t cellLow = m_payIn.cellLow(), cellHigh = m_payIn.cellHigh();
    std::int64_t step = 0;
    double offset = 0.0;
    if (!m_payIn.from(m, step, offset)) return 0;
    std::int64_t position = m + step;
    std::int64_t lowest = std::min(m, position), highest = std::max(m, position);
    std::uint64_t rests[12];
    for (int k = 0; k < 12; ++k) {
        const bool fromStartSign = m_factorSign > 0 || k % 2 == 0;
        const WholeNumberStep& month = fromStartSign ? m_monthFromStartSign : m_monthFromOtherSign;
        if (!month.from(position, step, offset, rests[k])) return 0;
        months[k] = position += step;
        lowest = std::min(lowest, position);
        highest = std::max(highest, position);
    }
    yearStep = position - m;
    if (yearsLimit == 1 || yearStep == 0 || m_factorOffset == 0) return 1;
    // |D| = |Y A|, below 2^64 for a fraction to keep its step for a year at all.
    const U128 drift = multiplyWide(magnitudeOf(yearStep), magnitudeOf(m_factorOffset));
    if (drift.hi != 0) return 1;
    const bool rising = (yearStep > 0) == (m_factorOffset > 0);
    constexpr std::uint64_t kMargin = WholeNumberStep::kMargin;
    std::uint64_t further = static_cast<std::uint64_t>(yearsLimit - 1);  // years after the first
    // The least room to the end of the allowed fractions: 2^64 - margin - r for the largest
    // r, or r - margin for the smallest.
    const std::uint64_t nearest =
        rising ? *std::max_element(rests, rests + 12) : *std::min_element(rests, rests + 12);
    const std::uint64_t room = rising ? ~nearest - kMargin + 1 : nearest - kMargin;
    further = std::min(further, room / drift.lo);
    const std::uint64_t cellRoom = yearStep > 0 ? static_cast<std::uint64_t>(cellHigh - 1 - highest)
                                                : static_cast<std::uint64_t>(lowest - cellLow - 1);
    further = std::min(further, cellRoom / magnitudeOf(yearStep));
    return static_cast<std::int64_t>(further) + 1;
}

}  // namespace calc::detail
