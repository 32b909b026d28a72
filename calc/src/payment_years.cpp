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

#include <array>
#include <cmath>
#include <cstdint>

#include "account_step.h"
#include "runs.h"
#include "whole_numbers.h"

namespace calc::detail {
namespace {

constexpr int kMonthsPerYear = 12;
// A year as a cycle of steps: the premium paid in, then the months.
constexpr int kYearSteps = 1 + kMonthsPerYear;
// Runs shorter than this are not worth looking for before every year (RunLooks).
constexpr std::int64_t kWorthwhileRunYears = 32;

using YearCycle = std::array<AccountStep, kYearSteps>;

YearCycle yearCycle(std::int32_t premium, double factor, float payout) {
    YearCycle cycle{};
    cycle[0] = payInAsStep(premium);
    for (std::size_t month = 1; month < cycle.size(); ++month)
        cycle[month] = AccountStep{factor, payout, false};
    return cycle;
}

// A year from the balance in whole numbers of ulps of its cell.
struct WholeNumberYear {
    CellPoint point;                      // the balance at the start of the year
    std::int64_t months[kMonthsPerYear];  // the magnitude after month k in months[k - 1]
    std::int64_t yearStep = 0;            // how many ulps each steady year moves the balance
};

// The payment years as they are taken: a jump where one is due and lands, else a year, or
// the years after it that keep its steps.
class PaymentYearsStepper {
public:
    PaymentYearsStepper(float balance, std::int64_t years, std::int32_t premium, double factor,
                        float payout, const PaymentObserver& observer)
        : m_years(years),
          m_premium(premium),
          m_factor(factor),
          m_payout(payout),
          m_observer(observer),
          m_cycle(yearCycle(premium, factor, payout)),
          m_runs(m_cycle.data(), kYearSteps),
          m_wholeNumbers(premium, factor, payout),
          m_balance(balance) {}
    PaymentYearsStepper(const PaymentYearsStepper&) = delete;
    PaymentYearsStepper& operator=(const PaymentYearsStepper&) = delete;

    float run() {
        while (m_done < m_years) advance();
        return m_balance;
    }

private:
    void advance();
    bool growsToInfinity(std::int64_t yearsLeft);
    bool takeRun(std::int64_t yearsLeft);
    void takeYears(std::int64_t yearsLeft);
    std::int64_t wholeNumberYears(std::int64_t yearsLeft, WholeNumberYear& year);
    void takeSteadyYears(const WholeNumberYear& year, std::int64_t steady);
    void takeWholeNumberYear(const WholeNumberYear& year);
    void takeYearStepByStep();
    void takeFixedPoint();
    void tellYears(std::int64_t count) const;

    const std::int64_t m_years;
    const std::int32_t m_premium;
    const double m_factor;
    const float m_payout;
    const PaymentObserver& m_observer;
    const YearCycle m_cycle;
    RunFinder m_runs;  // over m_cycle
    RunLooks m_looks;
    GrowthCheck m_growth;
    WholeNumberYears m_wholeNumbers;
    CellPoint m_cell;  // the cell m_wholeNumbers is set up for
    bool m_cellUsable = false;
    float m_balance;
    std::int64_t m_done = 0;  // years taken
};

void PaymentYearsStepper::advance() {
    const std::int64_t yearsLeft = m_years - m_done;
    if (m_looks.due() && (growsToInfinity(yearsLeft) || takeRun(yearsLeft))) return;
    takeYears(yearsLeft);
}

// 2. Growth to infinity: the balance is an infinity of its sign by the last year.
bool PaymentYearsStepper::growsToInfinity(std::int64_t yearsLeft) {
    const auto yearlyGrowth = [this](float balance) {
        return yearlyGrowthBelow(balance, m_factor, m_payout, m_premium);
    };
    if (!m_growth.reachesInfinity(m_balance, yearsLeft, yearlyGrowth)) return false;
    m_balance = std::copysign(HUGE_VALF, m_balance);
    m_done = m_years;
    tellYears(yearsLeft);
    return true;
}

// 1. A run of years.
bool PaymentYearsStepper::takeRun(std::int64_t yearsLeft) {
    const Run run = m_runs.find(m_balance, yearsLeft * kYearSteps);
    const std::int64_t runYears = run.steps / kYearSteps;
    m_looks.looked(runYears >= kWorthwhileRunYears);
    if (runYears == 0) return false;
    m_balance = run.balance;
    m_done += runYears;
    tellYears(runYears);
    return true;
}

// One year: in whole numbers where it can, with the years after it that keep its steps, else
// step by step.
void PaymentYearsStepper::takeYears(std::int64_t yearsLeft) {
    const float start = m_balance;
    WholeNumberYear year;
    const std::int64_t steady = wholeNumberYears(yearsLeft, year);
    // Years whose months keep their steps are taken together.
    if (steady >= 2) {
        takeSteadyYears(year, steady);
        return;
    }
    if (steady == 1) {
        takeWholeNumberYear(year);
    } else {
        takeYearStepByStep();
    }
    ++m_done;
    if (bitsOf(m_balance) == bitsOf(start)) takeFixedPoint();
}

// The years from the balance in whole numbers, the first into `year`: how many in a row keep
// every month's step, 0 where not even the first can be taken so. The whole-number years are
// set up again for each cell the balance enters.
std::int64_t PaymentYearsStepper::wholeNumberYears(std::int64_t yearsLeft, WholeNumberYear& year) {
    CellPoint& point = year.point;
    if (!cellPointOf(m_balance, point)) return 0;
    if (point.sign != m_cell.sign || point.ulpExponent != m_cell.ulpExponent ||
        point.cellBits != m_cell.cellBits) {
        m_cell = point;
        m_cellUsable = m_wholeNumbers.setCell(m_cell);
    }
    if (!m_cellUsable) return 0;
    return m_wholeNumbers.yearsFrom(point.magnitude, yearsLeft, year.months, year.yearStep);
}

void PaymentYearsStepper::takeSteadyYears(const WholeNumberYear& year, std::int64_t steady) {
    const CellPoint& point = year.point;
    m_balance = singleOf(point.sign, point.magnitude + steady * year.yearStep, point.ulpExponent);
    m_done += steady;
    tellYears(steady);
}

// The year of `year`; the observer hears of each month.
void PaymentYearsStepper::takeWholeNumberYear(const WholeNumberYear& year) {
    const CellPoint& point = year.point;
    m_balance = singleOf(point.sign, year.months[kMonthsPerYear - 1], point.ulpExponent);
    if (!m_observer) return;
    for (int month = 1; month <= kMonthsPerYear; ++month) {
        const int sign = m_wholeNumbers.signAfter(point.sign, month);
        m_observer(m_done * kMonthsPerYear + month, 1,
                   singleOf(sign, year.months[month - 1], point.ulpExponent));
    }
}

void PaymentYearsStepper::takeYearStepByStep() {
    m_balance = payInStep(m_balance, m_premium);
    for (int month = 1; month <= kMonthsPerYear; ++month) {
        m_balance = monthStep(m_balance, m_factor, m_payout);
        if (m_observer) m_observer(m_done * kMonthsPerYear + month, 1, m_balance);
    }
}

// 3. A fixed point: the year just taken left the balance as it found it, and so does every
// year after it.
void PaymentYearsStepper::takeFixedPoint() {
    const std::int64_t repeated = m_years - m_done;
    m_done = m_years;
    tellYears(repeated);
}

// Tells the observer of years taken at once.
void PaymentYearsStepper::tellYears(std::int64_t count) const {
    if (m_observer && count > 0)
        m_observer(m_done * kMonthsPerYear, count * kMonthsPerYear, m_balance);
}

}  // namespace

float runPaymentYears(float balance, std::int64_t years, std::int32_t premium, double factor,
                      float payout, const PaymentObserver& observer) {
    return PaymentYearsStepper(balance, years, premium, factor, payout, observer).run();
}

}  // namespace calc::detail
