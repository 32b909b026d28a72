// The account month by month for people: a schedule with a row for every month, and a chart
// whose every column shows the true least and greatest balance of its months.
//
// The calculation takes long stretches of months at once and tells each stretch by its last
// month. Here the months inside such a stretch are found again, exactly, by AccountCursor:
// every month of a schedule up to kScheduleEveryMonthLimit months, and for a chart of any
// length the few months per column that hold its extremes.
#include <calc/calc.h>

#include <algorithm>
#include <charconv>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "account.h"
#include "account_cursor.h"
#include "bits.h"
#include "floating_point_mode.h"

namespace calc {
namespace {

using Observer = std::function<void(const AccountMonths&)>;

// The account's last month as the calculation tells it, and its balance.
struct Extent {
    std::int64_t lastMonth = 0;
    float lastBalance = 0.0f;
};

Extent extentOf(std::string_view premium, std::string_view years, std::string_view payout,
                std::string_view rate) {
    Extent extent;
    runBreakEven(premium, years, payout, rate, [&](const AccountMonths& entry) {
        extent.lastMonth = entry.lastMonth;
        extent.lastBalance = entry.balance;
    });
    return extent;
}

// ---------------------------------------------------------------------------------------
// The schedule.
// ---------------------------------------------------------------------------------------

// Tells each month of the calculation's entries on its own: an entry of several months is
// stepped through from the balance the entry before it left.
class EveryMonth {
public:
    EveryMonth(const detail::Inputs& in, const Observer& observer)
        : m_cursor(in), m_observer(observer) {}

    void tell(const AccountMonths& entry) {
        assert(m_cursor.month() == entry.lastMonth - entry.months);
        for (std::int64_t month = m_cursor.month() + 1; month <= entry.lastMonth; ++month) {
            const float balance = m_cursor.advanceTo(month);
            m_observer(AccountMonths{month, 1, entry.phase, balance});
        }
        assert(detail::bitCast<std::uint32_t>(m_cursor.balance()) ==
               detail::bitCast<std::uint32_t>(entry.balance));
    }

private:
    detail::AccountCursor m_cursor;
    const Observer& m_observer;
};

// ---------------------------------------------------------------------------------------
// The chart.
// ---------------------------------------------------------------------------------------

// A stretch of consecutive months [first, last] of one phase; empty when last < first.
struct Months {
    std::int64_t first;
    std::int64_t last;
    bool empty() const { return last < first; }
};

// Within a stretch of one phase, each month moves one way from one repetition of the
// account's cycle to the next (a payment year: 12 months; the drawdown: 2, for a negative
// factor), so the stretch's extremes are among its first and its last `cycle` months.
//
// A balance that is not a number takes no part in that order. It comes only from an infinite
// payout or factor (inf - inf, 0 × inf), within the first two months of a phase, and then
// stays (a payment year keeps a NaN) or ends the drawdown: the months of a stretch before
// it are among its first two, which are always looked at.
constexpr std::int64_t kPaymentCycle = 12;
constexpr std::int64_t kDrawdownCycle = 2;
template <typename Visit>
void forEachExtremeCandidate(Months months, std::int64_t cycle, Visit visit) {
    if (months.empty()) return;
    if (months.last - months.first + 1 <= 2 * cycle) {
        for (std::int64_t m = months.first; m <= months.last; ++m) visit(m);
        return;
    }
    for (std::int64_t m = months.first; m < months.first + cycle; ++m) visit(m);
    for (std::int64_t m = months.last - cycle + 1; m <= months.last; ++m) visit(m);
}

// The months of one column, in all and by phase.
struct ColumnMonths {
    Months all;
    Months payment;
    Months drawdown;
};

class ChartLayout {
public:
    ChartLayout(std::int64_t totalMonths, std::int64_t paymentMonths, int columns)
        : m_total(totalMonths), m_payment(paymentMonths), m_columns(columns) {}

    // Column x shows the months whose span [(m - 1) w / M, m w / M] meets [x, x + 1]:
    // from the first with m w >= x M to the last with (m - 1) w <= (x + 1) M.
    ColumnMonths column(int x) const {
        const std::int64_t w = m_columns;
        const std::int64_t first = std::max<std::int64_t>(1, (x * m_total + w - 1) / w);
        const std::int64_t last = std::min(m_total, (x + 1) * m_total / w + 1);
        return ColumnMonths{{first, last},
                            {first, std::min(last, m_payment)},
                            {std::max(first, m_payment + 1), last}};
    }
    int columns() const { return m_columns; }

private:
    std::int64_t m_total;
    std::int64_t m_payment;
    int m_columns;
};

// The balances of chosen months, found in one pass of a cursor over them.
class MonthBalances {
public:
    void want(std::int64_t month) { m_months.push_back(month); }

    void find(const detail::Inputs& in) {
        std::sort(m_months.begin(), m_months.end());
        m_months.erase(std::unique(m_months.begin(), m_months.end()), m_months.end());
        detail::AccountCursor cursor(in);
        m_balances.reserve(m_months.size());
        for (const std::int64_t month : m_months) m_balances.push_back(cursor.advanceTo(month));
    }

    float at(std::int64_t month) const {
        const auto found = std::lower_bound(m_months.begin(), m_months.end(), month);
        assert(found != m_months.end() && *found == month);
        return m_balances[static_cast<std::size_t>(found - m_months.begin())];
    }

private:
    std::vector<std::int64_t> m_months;
    std::vector<float> m_balances;
};

BalanceRange rangeOf(const MonthBalances& balances, Months months, std::int64_t cycle) {
    BalanceRange range{NAN, NAN};
    forEachExtremeCandidate(months, cycle, [&](std::int64_t month) {
        const float balance = balances.at(month);
        if (std::isnan(range.least) || balance < range.least) range.least = balance;
        if (std::isnan(range.greatest) || balance > range.greatest) range.greatest = balance;
    });
    return range;
}

// Whether the account's months, as the calculation tells them, are at most
// kScheduleEveryMonthLimit. The payment years and their horizon say so at once where they
// can: from 0 to 99 payment years the account ends within 1200 months, and more payment
// months than the limit are beyond it whatever the drawdown does. Otherwise the calculation
// is run to count.
bool withinEveryMonthLimit(const detail::Inputs& in, std::string_view premium,
                           std::string_view years, std::string_view payout, std::string_view rate) {
    if (in.years >= 0 && in.years < detail::kHorizonYears) return true;
    if (detail::paidYears(in) * 12 > kScheduleEveryMonthLimit) return false;
    return extentOf(premium, years, payout, rate).lastMonth <= kScheduleEveryMonthLimit;
}

}  // namespace

void appendScheduleCsvRow(std::string& csv, const AccountMonths& entry) {
    char digits[24];
    const auto decimal = [&](std::int64_t value) {
        csv.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    decimal(entry.lastMonth);
    csv.append(entry.phase == AccountPhase::payment ? ",payment," : ",drawdown,");
    csv.append(singleToText(entry.balance)).append(1, ',');
    decimal(entry.months);
    csv.append(1, '\n');
}

BreakEvenResult runSchedule(std::string_view premium, std::string_view years,
                            std::string_view payout, std::string_view rate,
                            const std::function<void(const AccountMonths&)>& observer) {
    const detail::FloatingPointMode mode;
    const detail::Inputs in = detail::readInputs(premium, years, payout, rate);
    if (!observer || !withinEveryMonthLimit(in, premium, years, payout, rate))
        return runBreakEven(premium, years, payout, rate, observer);
    EveryMonth everyMonth(in, observer);
    return runBreakEven(premium, years, payout, rate,
                        [&](const AccountMonths& entry) { everyMonth.tell(entry); });
}

AccountChart chartOfAccount(std::string_view premium, std::string_view years,
                            std::string_view payout, std::string_view rate, int columns) {
    const detail::FloatingPointMode mode;
    const detail::Inputs in = detail::readInputs(premium, years, payout, rate);
    const Extent extent = extentOf(premium, years, payout, rate);
    AccountChart chart;
    chart.totalMonths = extent.lastMonth;
    chart.paymentMonths = std::min(detail::paidYears(in) * 12, extent.lastMonth);
    chart.lastBalance = extent.lastBalance;
    if (chart.totalMonths == 0) return chart;

    // 1. The layout, and the months that can hold a column's extremes.
    const ChartLayout layout(chart.totalMonths, chart.paymentMonths,
                             std::clamp(columns, 1, kMostChartColumns));
    MonthBalances balances;
    for (int x = 0; x < layout.columns(); ++x) {
        const ColumnMonths months = layout.column(x);
        forEachExtremeCandidate(months.payment, kPaymentCycle,
                                [&](std::int64_t m) { balances.want(m); });
        forEachExtremeCandidate(months.drawdown, kDrawdownCycle,
                                [&](std::int64_t m) { balances.want(m); });
    }
    // 2. Their balances, exactly.
    balances.find(in);
    // 3. Each column's ranges.
    chart.columns.reserve(static_cast<std::size_t>(layout.columns()));
    for (int x = 0; x < layout.columns(); ++x) {
        const ColumnMonths months = layout.column(x);
        ChartColumn column;
        column.payment = rangeOf(balances, months.payment, kPaymentCycle);
        column.drawdown = rangeOf(balances, months.drawdown, kDrawdownCycle);
        column.hasPayment = months.all.first <= chart.paymentMonths;
        column.hasDrawdown = months.all.last > chart.paymentMonths;
        chart.columns.push_back(column);
    }
    return chart;
}

}  // namespace calc
