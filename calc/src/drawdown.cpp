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

// The drawdown as it goes: a jump where one lands, else a month. A run is looked for before
// every month; where runs turn out short, the next few months are stepped without looking
// (in whole numbers where they can be), so that looking costs little where it cannot pay off.
// Stepped months watch for a balance that repeats the one of two months before.
class DrawdownStepper {
public:
    DrawdownStepper(float balance, std::int64_t horizonMonths, double factor, float payout,
                    const DrawdownObserver& observer)
        : m_horizonMonths(horizonMonths),
          m_factor(factor),
          m_payout(payout),
          m_observer(observer),
          m_cycle{{factor, payout, true}, {factor, payout, true}},
          m_runs(m_cycle, factor > 0.0 ? 1 : 2),
          m_wholeNumbers(factor, payout),
          m_worthwhileRun(m_wholeNumbers.usable() ? kWorthwhileRunOverWholeNumbers
                                                  : kWorthwhileRunMonths),
          m_previous(balance) {
        m_d.balance = balance;
    }
    DrawdownStepper(const DrawdownStepper&) = delete;
    DrawdownStepper& operator=(const DrawdownStepper&) = delete;

    Drawdown run() {
        while (!m_d.horizonReached && m_d.balance > m_payout) advance();
        return m_d;
    }

private:
    void advance();
    bool takeWholeNumberMonths(std::int64_t monthsLeft);
    bool growsToInfinity(std::int64_t monthsLeft);
    bool takeRun(std::int64_t monthsLeft);
    void take(const Run& stretch);
    void stepMonth();
    void takeRepeatingMonths();
    void tell(std::int64_t count) const;

    const std::int64_t m_horizonMonths;
    const double m_factor;
    const float m_payout;
    const DrawdownObserver& m_observer;
    // The cycle of a run: one month, or two for a negative factor (the balance swings).
    const AccountStep m_cycle[2];
    RunFinder m_runs;  // over m_cycle
    const WholeNumberMonths m_wholeNumbers;
    const std::int64_t m_worthwhileRun;
    RunLooks m_looks;
    GrowthCheck m_growth;
    Drawdown m_d;
    float m_previous;   // the balance one month back
    int m_stepped = 0;  // months stepped in a row (up to 2)
};

void DrawdownStepper::advance() {
    const std::int64_t monthsLeft = m_horizonMonths - m_d.months;
    const bool jumped = m_looks.due() ? growsToInfinity(monthsLeft) || takeRun(monthsLeft)
                                      : takeWholeNumberMonths(monthsLeft);
    if (!jumped) stepMonth();
}

// 3. Months in whole numbers, a batch at a time.
bool DrawdownStepper::takeWholeNumberMonths(std::int64_t monthsLeft) {
    const Run months = m_wholeNumbers.step(m_d.balance, std::min(monthsLeft, kWholeNumberBatch));
    if (months.steps == 0) return false;
    take(months);
    return true;
}

// 2. Growth to infinity, from a positive balance (one that grows to minus infinity falls to
// the payout on its way, and the drawdown ends there).
bool DrawdownStepper::growsToInfinity(std::int64_t monthsLeft) {
    const auto monthlyGrowth = [this](float balance) {
        return monthlyGrowthBelow(balance, m_factor, m_payout);
    };
    if (!(m_d.balance > 0.0f && m_growth.reachesInfinity(m_d.balance, monthsLeft, monthlyGrowth)))
        return false;
    m_d.balance = HUGE_VALF;
    m_d.months = m_horizonMonths;
    tell(monthsLeft);
    m_d.horizonReached = true;
    return true;
}

// 1. A run of months.
bool DrawdownStepper::takeRun(std::int64_t monthsLeft) {
    const Run run = m_runs.find(m_d.balance, monthsLeft);
    m_looks.looked(run.steps >= m_worthwhileRun);
    if (run.steps == 0) return false;
    take(run);
    return true;
}

// Takes a stretch of months at once.
void DrawdownStepper::take(const Run& stretch) {
    m_d.balance = stretch.balance;
    m_d.months += stretch.steps;
    tell(stretch.steps);
    m_stepped = 0;
    m_d.horizonReached = m_d.months == m_horizonMonths;
}

void DrawdownStepper::stepMonth() {
    const float twoBack = m_previous;
    m_previous = m_d.balance;
    m_d.balance = monthStep(m_d.balance, m_factor, m_payout);
    ++m_d.months;
    tell(1);
    m_stepped = std::min(m_stepped + 1, 2);
    if (m_d.months == m_horizonMonths) {
        m_d.horizonReached = true;
        return;
    }
    if (m_stepped == 2 && bitsOf(m_d.balance) == bitsOf(twoBack)) takeRepeatingMonths();
}

// 4. A repeating balance: months m, m+2, m+4, ... hold this balance, the others the previous
// one. Both are above the payout, so only the horizon ends the phase.
void DrawdownStepper::takeRepeatingMonths() {
    const std::int64_t repeated = m_horizonMonths - m_d.months;
    if (repeated % 2 != 0) m_d.balance = m_previous;
    m_d.months = m_horizonMonths;
    tell(repeated);
    m_d.horizonReached = true;
}

// Tells the observer of the step that has just brought the count to m_d.months.
void DrawdownStepper::tell(std::int64_t count) const {
    if (m_observer && count > 0) m_observer(m_d.months, count, m_d.balance);
}

}  // namespace

Drawdown runDrawdown(float balance, std::int64_t horizonMonths, double factor, float payout,
                     const DrawdownObserver& observer) {
    return DrawdownStepper(balance, horizonMonths, factor, payout, observer).run();
}

}  // namespace calc::detail
