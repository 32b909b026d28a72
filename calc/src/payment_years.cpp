// The payment years: a year pays in the premium, then takes twelve months. Payment years run
// up to 2147483647, that is up to 2.6 × 10^10 months, so stepping every year could freeze
// the window; the jumps below are taken only where they provably land on the balance that
// taking every year lands on, and everywhere else the years are taken one by one.
//
// A year maps the balance at its start monotonically to the balance at its end: adding the
// premium and each rounding are non-decreasing, and a month is non-decreasing for a positive
// factor and non-increasing for a negative one, so twelve of them are non-decreasing. So year
// by year the balance is monotone: it settles on a fixed point, runs to an infinity, or
// becomes a NaN and stays one. The jumps:
//
// 1. A run of years (runs.cpp): the premium and the twelve months as one cycle, repeated
//    while each year moves the balance by the same number of ulps.
// 2. Growth to infinity (runs.cpp), with the premium as part of the year.
// 3. A fixed point. A year that leaves the balance as it found it, bit for bit, leaves it so
//    every year after: every later year starts from the same balance.
// Years taken one by one are taken in whole numbers of ulps where the year stays in one cell
// and every step lands clear of a rounding boundary (whole_numbers.cpp), in floating point
// elsewhere; years whose months keep their steps are taken together there.
#include "payment_years.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "account_step.h"
#include "runs.h"
#include "whole_numbers.h"

namespace calc::detail {
namespace {

constexpr int kMonthsPerYear = 12;
// Runs shorter than this are not worth looking for before every year (RunLooks).
constexpr std::int64_t kWorthwhileRunYears = 32;

}  // namespace

float runPaymentYears(float balance, std::int64_t years, std::int32_t premium, double factor,
                      float payout, const PaymentObserver& observer) {
    AccountStep cycle[1 + kMonthsPerYear];
    cycle[0] = payInAsStep(premium);
    for (int month = 1; month <= kMonthsPerYear; ++month)
        cycle[month] = AccountStep{factor, payout, false};
    RunFinder runs(cycle, 1 + kMonthsPerYear);
    WholeNumberYears wholeNumbers(premium, factor, payout);
    CellPoint cell;  // the cell wholeNumbers is set up for
    bool cellUsable = false;

    std::int64_t done = 0;  // years taken
    RunLooks looks;
    // The sign and exponent bits up to which growth was checked: worth checking again once
    // the magnitude has doubled, or the sign has changed.
    std::uint32_t growthCheckedAt = 0;
    // Tells the observer of years taken at once.
    auto tellYears = [&](std::int64_t count) {
        if (observer && count > 0) observer(done * kMonthsPerYear, count * kMonthsPerYear, balance);
    };
    while (done < years) {
        const std::int64_t yearsLeft = years - done;
        if (looks.due()) {
            const std::uint32_t signAndExponent = bitsOf(balance) & 0xFF800000u;
            if ((signAndExponent ^ growthCheckedAt) >> 31 != 0 ||
                signAndExponent > growthCheckedAt) {
                growthCheckedAt = signAndExponent;
                if (passesLargestWithin(balance,
                                        yearlyGrowthBelow(balance, factor, payout, premium),
                                        yearsLeft)) {
                    balance = std::copysign(HUGE_VALF, balance);
                    done = years;
                    tellYears(yearsLeft);
                    break;
                }
            }
            const Run run = runs.find(balance, yearsLeft * (1 + kMonthsPerYear));
            const std::int64_t runYears = run.steps / (1 + kMonthsPerYear);
            looks.looked(runYears >= kWorthwhileRunYears);
            if (runYears > 0) {
                balance = run.balance;
                done += runYears;
                tellYears(runYears);
                continue;
            }
        }
        // One year: in whole numbers where it can, else step by step.
        const float start = balance;
        CellPoint point;
        std::int64_t months[kMonthsPerYear];
        bool whole = false;
        if (cellPointOf(balance, point)) {
            if (point.sign != cell.sign || point.ulpExponent != cell.ulpExponent ||
                point.cellBits != cell.cellBits) {
                cell = point;
                cellUsable = wholeNumbers.setCell(cell);
            }
            // Years whose months keep their steps are taken together.
            std::int64_t yearStep = 0;
            const std::int64_t steady =
                cellUsable ? wholeNumbers.yearsFrom(point.magnitude, yearsLeft, months, yearStep)
                           : 0;
            if (steady >= 2) {
                balance =
                    singleOf(point.sign, point.magnitude + steady * yearStep, point.ulpExponent);
                done += steady;
                tellYears(steady);
                continue;
            }
            whole = steady == 1;
        }
        if (whole) {
            balance = singleOf(point.sign, months[kMonthsPerYear - 1], point.ulpExponent);
            if (observer) {
                for (int month = 1; month <= kMonthsPerYear; ++month) {
                    const int sign = wholeNumbers.signAfter(point.sign, month);
                    observer(done * kMonthsPerYear + month, 1,
                             singleOf(sign, months[month - 1], point.ulpExponent));
                }
            }
        } else {
            balance = payInStep(balance, premium);
            for (int month = 1; month <= kMonthsPerYear; ++month) {
                balance = monthStep(balance, factor, payout);
                if (observer) observer(done * kMonthsPerYear + month, 1, balance);
            }
        }
        ++done;
        if (bitsOf(balance) == bitsOf(start)) {
            const std::int64_t repeated = years - done;
            done = years;
            tellYears(repeated);
        }
    }
    return balance;
}

}  // namespace calc::detail
