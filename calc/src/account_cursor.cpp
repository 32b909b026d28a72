#include "account_cursor.h"

#include <algorithm>
#include <cassert>

#include "account_step.h"
#include "drawdown.h"
#include "payment_years.h"

namespace calc::detail {
namespace {

constexpr int kMonthsPerYear = 12;
// Stretches up to these lengths are stepped: the jumps' set-up costs about as much.
constexpr std::int64_t kSteppedYears = 4;
constexpr std::int64_t kSteppedMonths = 64;

}  // namespace

AccountCursor::AccountCursor(const Inputs& in)
    : m_in(in), m_factor(monthlyFactor(in.rate)), m_paymentMonths(paidYears(in) * kMonthsPerYear) {}

void AccountCursor::stepMonth() {
    if (m_month < m_paymentMonths && m_month % kMonthsPerYear == 0)
        m_balance = payInStep(m_balance, m_in.premium);
    m_balance = monthStep(m_balance, m_factor, m_in.payout);
    ++m_month;
}

float AccountCursor::advanceTo(std::int64_t month) {
    assert(month >= m_month);
    while (m_month < month) {
        if (m_month < m_paymentMonths) {
            // 1. Payment years: whole years at once from a year's start, else month by month.
            const std::int64_t wholeYears =
                (std::min(month, m_paymentMonths) - m_month) / kMonthsPerYear;
            if (m_month % kMonthsPerYear == 0 && wholeYears > kSteppedYears) {
                m_balance =
                    runPaymentYears(m_balance, wholeYears, m_in.premium, m_factor, m_in.payout);
                m_month += wholeYears * kMonthsPerYear;
            } else {
                stepMonth();
            }
        } else if (month - m_month > kSteppedMonths) {
            // 2. The drawdown: a long stretch at once. The drawdown goes on past it, so the
            // stretch's end is a month count it reaches, not the end of the drawdown.
            const Drawdown d = runDrawdown(m_balance, month - m_month, m_factor, m_in.payout);
            assert(d.months == month - m_month);
            m_balance = d.balance;
            m_month += d.months;
            if (d.months == 0) break;  // only for a month the drawdown does not have
        } else {
            stepMonth();
        }
    }
    return m_balance;
}

}  // namespace calc::detail
