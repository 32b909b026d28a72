// The account month by month for people: the schedule with a row for every month, and the
// chart's columns, each against counting every month one by one (plain_month.h).
#include <calc/calc.h>

#include <gtest/gtest.h>

#include "float_bits.h"
#include "fragile_inputs.h"
#include "plain_month.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using float_bits::bitsOf;
using float_bits::hex;

struct Input {
    std::int32_t premium;
    std::int32_t years;
    float payout;
    float rate;
};

// The texts that read back as the input exactly (nine digits give a Single back).
struct Texts {
    explicit Texts(const Input& in)
        : premium(std::to_string(in.premium)),
          years(std::to_string(in.years)),
          payout(nine(in.payout)),
          rate(nine(in.rate)) {}
    static std::string nine(float value) {
        if (std::isinf(value)) return value > 0 ? "1e39" : "-1e39";  // beyond the Singles
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        return text;
    }
    std::string describe() const {
        return "(\"" + premium + "\", \"" + years + "\", \"" + payout + "\", \"" + rate + "\")";
    }
    std::string premium, years, payout, rate;
};

// Accounts whose balance curves, creeps, swings, grows to infinity or ends in NaNs, with
// payment years and without, a third of them from the fragile classes; each short enough to
// be counted month by month (the callers skip the longer ones).
class ScheduleInputs {
public:
    explicit ScheduleInputs(std::uint64_t seed) : m_rng(seed) {}

    Input next() {
        Input in{};
        switch (pick(4)) {
        case 0: in.premium = fragile::tiePremium(m_rng); break;
        case 1: in.premium = static_cast<std::int32_t>(uniform(-100000, 100000)); break;
        case 2: in.premium = 0; break;
        default: in.premium = static_cast<std::int32_t>(uniform(1, 20000)); break;
        }
        switch (pick(6)) {
        case 0: in.years = static_cast<std::int32_t>(uniform(-3000, 0)); break;
        case 1: in.years = static_cast<std::int32_t>(uniform(100, 3000)); break;
        default: in.years = static_cast<std::int32_t>(uniform(1, 99)); break;
        }
        switch (pick(5)) {
        case 0: in.payout = fragile::tiePayout(m_rng); break;
        case 1: in.payout = fragile::tinyPayout(m_rng); break;
        case 2:
            in.payout = static_cast<float>(in.premium) / static_cast<float>(uniform(6, 40));
            break;
        default:
            in.payout = static_cast<float>(logUniform(1e-3, 1e4) * (pick(5) == 0 ? -1 : 1));
            break;
        }
        switch (pick(6)) {
        case 0: in.rate = fragile::tieRate(m_rng); break;
        case 1: in.rate = fragile::swingTieRate(m_rng); break;
        case 2: in.rate = fragile::farRate(m_rng); break;
        case 3: in.rate = pick(2) == 0 ? HUGE_VALF : -HUGE_VALF; break;  // an infinite factor
        default: in.rate = static_cast<float>(uniform(-400, 1000)) / 100.0f; break;
        }
        if (pick(20) == 0) in.payout = pick(2) == 0 ? HUGE_VALF : -HUGE_VALF;  // NaNs follow
        return in;
    }

private:
    std::uint64_t pick(std::uint64_t n) { return m_rng() % n; }
    std::int64_t uniform(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(m_rng);
    }
    double logUniform(double low, double high) { return fragile::logUniform(m_rng, low, high); }

    std::mt19937_64 m_rng;
};

// Worked accounts, each of a kind that a random draw seldom gives.
const Input kWorked[] = {
    {1000, 10, 24.93f, 2.8f},         // the defaults: a curve taken as one run of 416 months
    {1000, 1, 75.0f, 0.0f},           // a year and a month
    {1000, 10, 0.0f, 2.8f},           // growth to the horizon
    {1000, 400, 100.0f, 2.8f},        // more than a hundred payment years
    {0, 0, -1.0f, -2400.0f},          // a two-month swing up to the horizon
    {0, -20000, -1.0f, 2.8f},         // growth to infinity far from the horizon
    {0, -20000, -0.001f, 0.0001f},    // a creep near a zero rate
    {0, -1, -3.0f, 600.0f},           // a factor of 1.5 from a few ulps
    {1000, 10, 24.93f, -2399.0f},     // whole-number years under a swing
    {-1000, 1, -1999.999f, 2400.0f},  // a negative balance above the payout under a factor of 3
    {1000, 120, 24.93f, 2.8f},        // a drawdown that never ends
    {1000, 10, HUGE_VALF, -2500.0f},  // -inf, then NaNs from the second month
    {0, 5, 0.0f, HUGE_VALF},          // 0 times an infinite factor: NaN from the first month
    {0, 0, 0.0f, 0.0f},               // no month at all
};

constexpr std::int64_t kCountedMonths = 400000;  // the longest account counted here

std::string hexBits(float value) { return hex(bitsOf(value), 8); }

// The schedule's rows, as runSchedule tells them.
std::vector<calc::AccountMonths> scheduleOf(const Texts& t,
                                            calc::BreakEvenResult* result = nullptr) {
    std::vector<calc::AccountMonths> rows;
    const calc::BreakEvenResult r =
        calc::runSchedule(t.premium, t.years, t.payout, t.rate,
                          [&](const calc::AccountMonths& e) { rows.push_back(e); });
    if (result) *result = r;
    return rows;
}

// Every row is one month, in order from month 1, in its phase, with the balance that
// counting every month gives; the rows end where the calculation's own entries end.
void expectEveryMonth(const Input& in, const Texts& t, const plain::EveryMonth& every) {
    SCOPED_TRACE(t.describe());
    calc::BreakEvenResult result;
    const std::vector<calc::AccountMonths> rows = scheduleOf(t, &result);
    std::int64_t lastTold = 0;
    calc::runBreakEven(t.premium, t.years, t.payout, t.rate,
                       [&](const calc::AccountMonths& e) { lastTold = e.lastMonth; });
    ASSERT_EQ(static_cast<std::int64_t>(rows.size()), lastTold);
    ASSERT_LE(rows.size(), every.balances.size());
    if (!(in.years >= 100 && result.noticeDue)) {
        ASSERT_EQ(rows.size(), every.balances.size());
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const calc::AccountMonths& row = rows[i];
        const auto month = static_cast<std::int64_t>(i) + 1;
        ASSERT_EQ(row.lastMonth, month);
        ASSERT_EQ(row.months, 1) << "month " << month;
        ASSERT_EQ(row.phase, month <= every.paymentMonths ? calc::AccountPhase::payment
                                                          : calc::AccountPhase::drawdown)
            << "month " << month;
        ASSERT_EQ(bitsOf(row.balance), bitsOf(every.balances[i]))
            << "month " << month << ": " << hexBits(row.balance) << " against "
            << hexBits(every.balances[i]);
    }
    const calc::BreakEvenResult plain = calc::runBreakEven(t.premium, t.years, t.payout, t.rate);
    EXPECT_EQ(calc::resultLine(result), calc::resultLine(plain));
}

// The least and greatest of two balances, NaNs aside; NaN when there is none.
void widen(calc::BalanceRange& range, float balance) {
    if (std::isnan(balance)) return;
    if (std::isnan(range.least) || balance < range.least) range.least = balance;
    if (std::isnan(range.greatest) || balance > range.greatest) range.greatest = balance;
}

bool sameValue(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Each column against the months that counting every month gives: the months whose span
// meets the column, by phase, their least and greatest balance. `upTo` limits the check to
// the columns whose months all lie within the months counted.
void expectColumns(const Input& in, const plain::EveryMonth& every, int width,
                   std::int64_t upTo = -1) {
    const Texts t(in);
    SCOPED_TRACE(t.describe() + " on " + std::to_string(width) + " columns");
    const calc::AccountChart chart =
        calc::chartOfAccount(t.premium, t.years, t.payout, t.rate, width);
    const std::int64_t total = chart.totalMonths;
    if (upTo < 0) {
        ASSERT_LE(total, static_cast<std::int64_t>(every.balances.size()));
        upTo = total;
        if (total > 0) {
            EXPECT_EQ(bitsOf(chart.lastBalance), bitsOf(every.balances[total - 1]));
        }
    }
    const std::int64_t paymentMonths = std::min(total, std::max<std::int64_t>(in.years, 0) * 12);
    EXPECT_EQ(chart.paymentMonths, paymentMonths);
    if (total == 0) {
        EXPECT_TRUE(chart.columns.empty());
        return;
    }
    ASSERT_EQ(chart.columns.size(), static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const std::int64_t first = std::max<std::int64_t>(1, (x * total + width - 1) / width);
        const std::int64_t last = std::min(total, (x + 1) * total / width + 1);
        if (last > upTo) break;
        calc::BalanceRange payment{NAN, NAN}, drawdown{NAN, NAN};
        for (std::int64_t m = first; m <= last; ++m) {
            widen(m <= paymentMonths ? payment : drawdown,
                  every.balances[static_cast<std::size_t>(m - 1)]);
        }
        const calc::ChartColumn& c = chart.columns[static_cast<std::size_t>(x)];
        const std::string where = "column " + std::to_string(x) + ", months " +
                                  std::to_string(first) + " to " + std::to_string(last);
        EXPECT_EQ(c.hasPayment, first <= paymentMonths) << where;
        EXPECT_EQ(c.hasDrawdown, last > paymentMonths) << where;
        ASSERT_TRUE(sameValue(c.payment.least, payment.least) &&
                    sameValue(c.payment.greatest, payment.greatest))
            << where << ": payment " << c.payment.least << " to " << c.payment.greatest
            << ", counted " << payment.least << " to " << payment.greatest;
        ASSERT_TRUE(sameValue(c.drawdown.least, drawdown.least) &&
                    sameValue(c.drawdown.greatest, drawdown.greatest))
            << where << ": drawdown " << c.drawdown.least << " to " << c.drawdown.greatest
            << ", counted " << drawdown.least << " to " << drawdown.greatest;
    }
}

// Widths of every kind against an account of `months`: one column, a few, a phone's and a
// desktop's, and about one column per month, where neighbouring columns share months.
std::vector<int> widthsFor(std::int64_t months) {
    std::vector<int> widths = {1, 2, 7, 360, 1080};
    for (std::int64_t w : {months - 1, months, months + 1, 3 * months}) {
        if (w >= 1 && w <= 4000) widths.push_back(static_cast<int>(w));
    }
    return widths;
}

TEST(Schedule, TellsEveryMonthOnWorkedAccounts) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    for (const Input& in : kWorked) {
        const plain::EveryMonth every = plain::everyMonth(in.premium, in.years, in.payout, in.rate);
        expectEveryMonth(in, Texts(in), every);
    }
    // Month 300 of the defaults lies inside a run the calculation takes at once.
    const std::vector<calc::AccountMonths> rows = scheduleOf(Texts(kWorked[0]));
    ASSERT_EQ(rows.size(), 755u);
    EXPECT_EQ(calc::singleToText(rows[299].balance), "6985.29");
}

TEST(Schedule, TellsEveryMonthOnRandomAndFragileAccounts) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    const std::uint64_t seed = 20261213;
    ScheduleInputs inputs(seed);
    int counted = 0;
    for (int i = 0; i < 600; ++i) {
        const Input in = inputs.next();
        const plain::EveryMonth every =
            plain::everyMonth(in.premium, in.years, in.payout, in.rate, kCountedMonths);
        if (!every.finished) continue;
        ++counted;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
        expectEveryMonth(in, Texts(in), every);
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(counted, 300);
}

// Up to the limit every month is told; beyond it, the calculation's own entries. Accounts
// at the limit and a year beyond it, in the payment years and in a drawdown (a balance that
// creeps up by 1 a month to 2^24 and stays there until the horizon).
TEST(Schedule, RunsStayWholeBeyondTheLimit) {
    struct Row {
        const char* name;
        const char* years;
        const char* payout;
        std::int64_t months;
    };
    const Row rows[] = {
        {"payment years at the limit", "100000", "0", calc::kScheduleEveryMonthLimit},
        {"payment years beyond it", "100001", "0", calc::kScheduleEveryMonthLimit + 12},
        {"a drawdown at the limit", "-99900", "-1", calc::kScheduleEveryMonthLimit},
        {"a drawdown beyond it", "-99901", "-1", calc::kScheduleEveryMonthLimit + 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<calc::AccountMonths> told, taken;
        calc::runSchedule("0", row.years, row.payout, "0",
                          [&](const calc::AccountMonths& e) { told.push_back(e); });
        calc::runBreakEven("0", row.years, row.payout, "0",
                           [&](const calc::AccountMonths& e) { taken.push_back(e); });
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().lastMonth, row.months);
        if (row.months <= calc::kScheduleEveryMonthLimit) {
            ASSERT_EQ(static_cast<std::int64_t>(told.size()), row.months);
            EXPECT_EQ(told.back().months, 1);
            continue;
        }
        ASSERT_EQ(told.size(), taken.size());
        ASSERT_LT(told.size(), 100u);
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].lastMonth, taken[i].lastMonth);
            EXPECT_EQ(told[i].months, taken[i].months);
            EXPECT_EQ(bitsOf(told[i].balance), bitsOf(taken[i].balance));
        }
    }
}

// The CSV's row: the month, the phase, the balance as the window writes it, and how many
// months the row covers, which a spreadsheet needs to tell a run from a month.
TEST(Schedule, CsvRowsSayTheMonthPhaseBalanceAndMonthsCovered) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        calc::AccountMonths entry;
        const char* csv;
    };
    const Row rows[] = {
        {{13, 1, calc::AccountPhase::drawdown, 25.0f}, "13,drawdown,25,1\n"},
        {{12, 1, calc::AccountPhase::payment, 1000.0f}, "12,payment,1000,1\n"},
        {{755, 1, calc::AccountPhase::drawdown, 2.99671f}, "755,drawdown,2.99671,1\n"},
        {{4, 1, calc::AccountPhase::payment, -1.23457e6f}, "4,payment,-1.23457e+006,1\n"},
        {{25769804976, 25769769505, calc::AccountPhase::drawdown, inf},
         "25769804976,drawdown,1.#INF,25769769505\n"},
    };
    std::string csv(calc::kScheduleCsvHeader);
    std::string expected(calc::kScheduleCsvHeader);
    for (const Row& row : rows) {
        calc::appendScheduleCsvRow(csv, row.entry);
        expected += row.csv;
    }
    EXPECT_EQ(csv, expected);
}

TEST(Chart, ColumnsHoldTheExtremesOfTheirMonthsOnWorkedAccounts) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    for (const Input& in : kWorked) {
        const plain::EveryMonth every = plain::everyMonth(in.premium, in.years, in.payout, in.rate);
        for (const int width : widthsFor(static_cast<std::int64_t>(every.balances.size()))) {
            expectColumns(in, every, width);
            if (HasFatalFailure()) return;
        }
    }
    // The defaults on a phone: month 300 (6985.29) is among months 300 to 303 of column 143
    // of 360, which a straight line over the run from month 130 to month 547 put near 6528.
    const float month300 = scheduleOf(Texts(kWorked[0]))[299].balance;
    const calc::ChartColumn column =
        calc::chartOfAccount("1000", "10", "24.93", "2.8", 360).columns[143];
    EXPECT_LE(column.drawdown.least, month300);
    EXPECT_EQ(column.drawdown.greatest, month300);
    EXPECT_GT(column.drawdown.least, 6950.0f);
}

TEST(Chart, ColumnsHoldTheExtremesOfTheirMonthsOnRandomAndFragileAccounts) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    const std::uint64_t seed = 1213;
    ScheduleInputs inputs(seed);
    std::mt19937_64 widths(seed);
    for (int i = 0; i < 300; ++i) {
        const Input in = inputs.next();
        const plain::EveryMonth every =
            plain::everyMonth(in.premium, in.years, in.payout, in.rate, kCountedMonths);
        if (!every.finished) continue;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", draw " + std::to_string(i));
        const std::vector<int> choices =
            widthsFor(static_cast<std::int64_t>(every.balances.size()));
        expectColumns(in, every, choices[widths() % choices.size()]);
        if (HasFatalFailure()) return;
    }
}

// Accounts of millions of months to two billion years: the columns whose months can be
// counted (the first ones, on the widest axis), against counting.
TEST(Chart, LongAccountsAgreeWithCountingWhereCounted) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    const Input rows[] = {
        {1000, 2147483647, 24.93f, 2.8f},         // growth to infinity over two billion years
        {100000, 100000, 0.5f, 0.05f},            // slow growth over 100000 years
        {1000, 1000000, 24.93f, 0.01f},           // a million years that curve
        {0, -2147483647, -1.0f, 2.8f},            // a drawdown that grows for 26 billion months
        {1000, 2147483647, HUGE_VALF, -2500.0f},  // NaNs for two billion years
        {-5, 2147483647, 0.0f, 0.0f},             // a debt growing by 5 a year
    };
    constexpr std::int64_t kBudget = 2000000;
    for (const Input& in : rows) {
        const plain::EveryMonth every =
            plain::everyMonth(in.premium, in.years, in.payout, in.rate, kBudget);
        expectColumns(in, every, calc::kMostChartColumns,
                      static_cast<std::int64_t>(every.balances.size()));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
