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
// 3. Months in whole numbers (whole_numbers.cpp). Where runs are short (the step changes
//    every few months), the months are stepped in integer arithmetic as long as the exact
//    value of each month stays clear of a rounding boundary: a 64-bit fraction that one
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
#include "whole_numbers.h"

namespace calc::detail {
namespace {

// Runs shorter than this are not worth looking for before every month (RunLooks).
constexpr std::int64_t kWorthwhileRunMonths = 32;
// Where whole-number months can be taken, they take a month in a few nanoseconds, a run's
// search as long as several hundred of them: runs shorter than this are left to them.
constexpr std::int64_t kWorthwhileRunOverWholeNumbers = 1024;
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
    const std::int64_t worthwhileRun =
        wholeNumbers.usable() ? kWorthwhileRunOverWholeNumbers : kWorthwhileRunMonths;
    RunLooks looks;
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
        if (!looks.due()) {
            const Run months =
                wholeNumbers.step(d.balance, std::min(monthsLeft, kWholeNumberBatch));
            if (months.steps > 0) {
                if (take(months)) break;
                continue;
            }
        } else {
            // The check is worth repeating once the balance has doubled.
            const std::uint32_t exponentBits = bitsOf(d.balance) & 0x7F800000u;
            if (d.balance > 0.0f && exponentBits > growthCheckedAt) {
                growthCheckedAt = exponentBits;
                if (passesLargestWithin(d.balance, monthlyGrowthBelow(d.balance, factor, payout),
                                        monthsLeft)) {
                    d.balance = HUGE_VALF;
                    d.months = horizonMonths;
                    told(monthsLeft);
                    d.horizonReached = true;
                    break;
                }
            }
            const Run run = runs.find(d.balance, monthsLeft);
            looks.looked(run.steps >= worthwhileRun);
            if (run.steps > 0) {
                if (take(run)) break;
                continue;
            }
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
        if (stepped == 2 && bitsOf(d.balance) == bitsOf(twoBack)) {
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
