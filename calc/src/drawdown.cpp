// The drawdown phase: month by month, with exact jumps.
//
// With payment years of 100 and more, or negative ones, nothing bounds the drawdown but the
// balance itself: a negative payout keeps it above the payout, and stepping every month
// could freeze the window. The jumps below are taken only where they provably land on the
// balance and month count that stepping lands on; everywhere else the months are stepped
// one by one.
//
// 1. Runs of months that move the balance alike, and 2. growth to infinity: runs.cpp.
//
// 3. Months in whole numbers. Where runs are short (the step changes every few months), the
//    months are stepped in integer arithmetic as long as the exact value of each month
//    stays clear of a rounding boundary (WholeNumberMonths): a 64-bit fraction that one
//    addition a month carries forward, and one division to the next change of step.
//
// 4. A repeating balance. A month maps the balance monotonically (non-decreasing for a
//    positive factor, non-increasing for a negative one), so once a stepped balance equals
//    the one two months back, the months repeat for good and only the horizon ends them.
#include "drawdown.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "runs.h"
#include "wide_arith.h"

namespace calc::detail {
namespace {

// ---------------------------------------------------------------------------------------
// 3. Months in whole numbers.
// ---------------------------------------------------------------------------------------

constexpr double kTwoToMinus64 = 1.0 / 18446744073709551616.0;

// floor(a / 2^32) and the remainder, for any a.
void splitAt32(std::int64_t a, std::int64_t& high, std::int64_t& low) {
    high = a >= 0 ? a / 4294967296 : -((-(a + 1)) / 4294967296) - 1;
    low = a - high * 4294967296;
}

// Where the balance grows or falls by a changing number of ulps each month (a positive
// factor in (0.5, 1.5), the step growing every few months), the months are stepped in whole
// numbers. In the balance's cell the month's exact value is, in ulps,
//     m f - q / u = m + (m A + C) / 2^64,   A = (f - 1) 2^64,   C = -q 2^64 / u,
// with A whole (f - 1 is a multiple of 2^-53) and C taken down to a whole number. The two
// products and two differences of the month move it by less than 2^-27 ulps (each rounding
// is relative 2^-53 + 2^-64 of at most 1.5 2^24 ulps). Where the fraction lies further than
// that from one half, the Single rounding is the nearest whole number, with no Extended or
// Double needed; elsewhere, or when the target leaves the cell, the month is stepped.
class WholeNumberMonths {
public:
    WholeNumberMonths(double factor, float payout) : m_payout(payout) {
        m_usable = factor > 0.5 && factor < 1.5;
        if (m_usable) m_factorOffset = static_cast<std::int64_t>(std::ldexp(factor - 1.0, 64));
    }

    // Months from `balance`, at most `monthsLeft`; months = 0 where none can be taken.
    Run step(float balance, std::int64_t monthsLeft) const {
        Run none;
        if (!m_usable || !std::isfinite(m_payout)) return none;
        CellPoint point;
        if (!cellPointOf(balance, point)) return none;
        // C = -s p 2^(64 - e) as floor(C / 2^32) and the remainder.
        const std::uint32_t payoutBits = bitCast<std::uint32_t>(m_payout);
        const std::uint32_t field = (payoutBits >> 23) & 0xFFu;
        const std::int64_t mantissa = (payoutBits & 0x7FFFFFu) | (field != 0 ? 0x800000 : 0);
        const int exponent = (field != 0 ? static_cast<int>(field) : 1) - 150;
        const bool cNegative = ((payoutBits >> 31) == 0) == (point.sign > 0) && mantissa != 0;
        const int shift = exponent + 64 - point.ulpExponent;
        if (shift > 66) return none;  // a payout of 2^26 ulps or more leaves the cell
        std::int64_t cHigh = 0, cLow = 0;
        if (shift >= 32) {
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
        std::int64_t aHigh = 0, aLow = 0;
        splitAt32(m_factorOffset, aHigh, aLow);

        const std::int64_t cellLow = std::int64_t{1} << point.cellBits;
        const std::int64_t cellHigh = 2 * cellLow;
        const double payoutInUlps = static_cast<double>(m_payout) / powerOfTwo(point.ulpExponent);
        // The month from magnitude m, if it can be taken in whole numbers: its step, and
        // where its exact value lies from the target, in ulps.
        auto monthFrom = [&](std::int64_t m, std::int64_t& step, double& offset) {
            constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
            constexpr std::uint64_t kMargin = (std::uint64_t{1} << 37) + 2;
            // The balance above the payout at the start of the month.
            const double magnitude = static_cast<double>(m);
            if (!(point.sign > 0 ? magnitude > payoutInUlps : -magnitude > payoutInUlps)) return false;
            // m A + C = high 2^32 + low, with 0 <= low < 2^32.
            std::int64_t carry = 0, low = 0;
            splitAt32(m * aLow + cLow, carry, low);
            std::int64_t whole = 0, highLow = 0;
            splitAt32(m * aHigh + cHigh + carry, whole, highLow);
            const std::uint64_t fraction =
                (static_cast<std::uint64_t>(highLow) << 32) | static_cast<std::uint64_t>(low);
            if (fraction > kHalf - kMargin && fraction < kHalf + kMargin) return false;
            step = whole + (fraction >= kHalf ? 1 : 0);
            const std::int64_t target = m + step;
            if (step == 0 || target <= cellLow || target >= cellHigh) return false;
            offset = static_cast<double>(whole - step) + static_cast<double>(fraction) * kTwoToMinus64;
            return true;
        };
        // Whether the balance stays above the payout for every magnitude of the cell.
        const bool payoutClear = point.sign > 0 ? payoutInUlps < static_cast<double>(cellLow)
                                                : -payoutInUlps >= static_cast<double>(cellHigh);
        // Months in pure integer arithmetic, while the step changes within a few dozen months.
        // With W = m A + C + 2^63 = s 2^64 + r (0 <= r < 2^64), the step is s, and the fraction
        // lies within the margin of one half exactly when r lies within it of 0 (mod 2^64).
        // The next magnitude m + s has W + s A: with D = s A, the month adds D to r, and a
        // carry (a borrow when D < 0) moves s by one and D by A. While |D| < 2^63 a month
        // carries at most once. The loop leaves at the first month that is not clear of a
        // boundary, that leaves the cell, or whose step is 0 or too large for D.
        const std::int64_t largestStep =
            m_factorOffset != 0 ? INT64_MAX / (m_factorOffset < 0 ? -m_factorOffset : m_factorOffset) : 0;
        // An increment below this leaves the step alone for at least eight months.
        constexpr std::uint64_t kLongRunIncrement = std::uint64_t{1} << 61;
        auto integerMonths = [&](std::int64_t& m, std::int64_t monthsLimit) {
            std::int64_t carry = 0, low = 0, whole = 0, highLow = 0;
            splitAt32(m * aLow + cLow, carry, low);
            splitAt32(m * aHigh + cHigh + carry, whole, highLow);
            const std::uint64_t fraction =
                (static_cast<std::uint64_t>(highLow) << 32) | static_cast<std::uint64_t>(low);
            constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
            constexpr std::uint64_t kMargin = (std::uint64_t{1} << 37) + 2;
            std::uint64_t r = fraction ^ kHalf;
            std::int64_t s = whole + (fraction >= kHalf ? 1 : 0);
            std::int64_t months = 0;
            if (s > 0 && m_factorOffset > 0) {
                // Growth, the common case: only the top of the cell can end it. Where the step
                // holds for several months, the months up to the next carry are taken at
                // once: r, m and the target only grow along them, so checking the last month
                // covers the ones between.
                auto nearHalf = [](std::uint64_t x) { return x + (kMargin - 1) < 2 * kMargin - 1; };
                const auto a = static_cast<std::uint64_t>(m_factorOffset);
                if (s <= largestStep) {
                    auto d = static_cast<std::uint64_t>(s) * a;
                    while (true) {
                        if (months >= monthsLimit || nearHalf(r) || m >= cellHigh - s) return months;
                        if (d < kLongRunIncrement) {
                            const std::uint64_t more = ~r / d;
                            if (more < static_cast<std::uint64_t>(monthsLimit - months) && !nearHalf(r + more * d)) {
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
                // Near the top of the cell s (f - 1) may pass 1/2, and then 1: D = s A is kept
                // in 128 bits, and a month moves s by the whole part of D and the carry.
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
            if (s == 0 || (s < 0 ? -s : s) > largestStep) return std::int64_t{0};
            std::int64_t d = s * m_factorOffset;
            while (months < monthsLimit) {
                const std::int64_t target = m + s;
                if (r + (kMargin - 1) < 2 * kMargin - 1 || target <= cellLow || target >= cellHigh) break;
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
                if (s == 0 || (s < 0 ? -s : s) > largestStep) break;
                d = s * m_factorOffset;
            }
            return months;
        };
        // Runs of a constant step shorter than this go through the integer months.
        constexpr std::int64_t kShortRun = 64;
        const double driftPerUlpOfStep = static_cast<double>(m_factorOffset) * kTwoToMinus64;
        std::int64_t m = point.magnitude;
        std::int64_t months = 0;
        std::int64_t step = 0;
        double offset = 0.0;
        while (months < monthsLeft && monthFrom(m, step, offset)) {
            if (payoutClear && std::fabs(static_cast<double>(step) * driftPerUlpOfStep) * kShortRun > 1.0) {
                const std::int64_t taken = integerMonths(m, monthsLeft - months);
                if (taken > 0) {
                    months += taken;
                    continue;
                }
            }
            // The same step for n more months while the offset, drifting by step (f - 1) a
            // month, stays clear of one half, and the target stays in the cell. Every test
            // is monotone along m + i step, so checking month n covers the months between.
            std::int64_t n = monthsLeft - months - 1;
            const double drift = static_cast<double>(step) * driftPerUlpOfStep;
            auto limit = [&n](double months) {
                if (months < static_cast<double>(n)) n = months > 0.0 ? static_cast<std::int64_t>(months) : 0;
            };
            if (drift > 0.0) limit((0.5 - 1e-7 - offset) / drift);
            if (drift < 0.0) limit((offset + 0.5 - 1e-7) / -drift);
            if (step > 0) n = std::min(n, (cellHigh - 1 - (m + step)) / step);
            if (step < 0) n = std::min(n, ((m + step) - cellLow - 1) / -step);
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

private:
    float m_payout;
    bool m_usable = false;
    std::int64_t m_factorOffset = 0;  // A
};

// Looking for a run costs about as much as a dozen stepped months; where runs come out
// shorter than a few dozen months, the pause between looks grows up to this.
constexpr int kLongestPause = 255;
constexpr std::int64_t kWorthwhileRunMonths = 32;
// Months stepped in whole numbers between two looks for a run.
constexpr std::int64_t kWholeNumberBatch = 4096;

}  // namespace

// Stepping with the jumps. A run is looked for before every month; where runs turn out
// short, the next few months are stepped without looking, so that looking costs little
// where it cannot pay off. Stepped months watch for a balance that repeats the one of two
// months before: from then on the months repeat for good, and only the horizon ends them.
Drawdown runDrawdown(float balance, std::int64_t horizonMonths, double factor, float payout,
                     const DrawdownObserver& observer) {
    Drawdown d;
    d.balance = balance;
    // The cycle of a run: one month, or two for a negative factor (the balance swings).
    const AccountStep month{factor, payout, true};
    const AccountStep cycle[2] = {month, month};
    RunFinder runs(cycle, factor > 0.0 ? 1 : 2);
    const WholeNumberMonths wholeNumbers(factor, payout);
    int pause = 0, pauseLeft = 0;
    std::uint32_t growthCheckedAt = 0;  // the Single's bits up to which growth was checked
    float previous = balance;           // the balance one month back
    int stepped = 0;                    // months stepped in a row (up to 2)
    // Tells the observer of the step that has just brought the count to d.months.
    auto told = [&](std::int64_t count) {
        if (observer && count > 0) observer(d.months, count, d.balance);
    };
    // Takes a stretch of months at once; says whether it reached the horizon.
    auto take = [&](const Run& run) {
        d.balance = run.balance;
        d.months += run.steps;
        told(run.steps);
        stepped = 0;
        d.horizonReached = d.months == horizonMonths;
        return d.horizonReached;
    };
    while (d.balance > payout) {
        const std::int64_t monthsLeft = horizonMonths - d.months;
        if (pauseLeft > 0) {
            --pauseLeft;
            const Run months = wholeNumbers.step(d.balance, std::min(monthsLeft, kWholeNumberBatch));
            if (months.steps > 0) {
                if (take(months)) break;
                continue;
            }
        } else {
            // The check is worth repeating once the balance has doubled.
            const std::uint32_t exponentBits = bitCast<std::uint32_t>(d.balance) & 0x7F800000u;
            if (d.balance > 0.0f && exponentBits > growthCheckedAt) {
                growthCheckedAt = exponentBits;
                if (passesLargestWithin(d.balance, monthlyGrowthBelow(d.balance, factor, payout), monthsLeft)) {
                    d.balance = HUGE_VALF;
                    d.months = horizonMonths;
                    told(monthsLeft);
                    d.horizonReached = true;
                    break;
                }
            }
            const Run run = runs.find(d.balance, monthsLeft);
            if (run.steps > 0) {
                if (take(run)) break;
                pause = run.steps >= kWorthwhileRunMonths ? 0 : std::min(2 * pause + 3, kLongestPause);
                pauseLeft = pause;
                continue;
            }
            pause = std::min(2 * pause + 3, kLongestPause);
            pauseLeft = pause;
        }
        const float twoBack = previous;
        previous = d.balance;
        d.balance = monthStep(d.balance, factor, payout);
        ++d.months;
        told(1);
        stepped = std::min(stepped + 1, 2);
        if (d.months == horizonMonths) {
            d.horizonReached = true;
            break;
        }
        if (stepped == 2 && bitCast<std::uint32_t>(d.balance) == bitCast<std::uint32_t>(twoBack)) {
            // Months m, m+2, m+4, ... hold this balance, the others the previous one. Both
            // are above the payout, so only the horizon ends the phase.
            const std::int64_t repeated = horizonMonths - d.months;
            if (repeated % 2 != 0) d.balance = previous;
            d.months = horizonMonths;
            told(repeated);
            d.horizonReached = true;
            break;
        }
    }
    return d;
}

}  // namespace calc::detail
