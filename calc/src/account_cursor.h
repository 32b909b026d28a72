// The account at any month, exactly: single months stepped as the calculation steps them,
// longer stretches taken at once by the payment years' and the drawdown's own jumps.
#pragma once

#include <cstdint>

#include "account.h"

namespace calc::detail {

// A position in the account: the balance at the end of a month. Months 1 to
// paymentMonths() are the payment years' (the premium paid in before the first month of
// each year), the months after them the drawdown's. Only under the library's floating-point
// mode.
class AccountCursor {
public:
    // Before the first month: month 0, balance 0.
    explicit AccountCursor(const Inputs& in);

    // Moves on to the end of `month` (at least month()) and returns its balance. A month after
    // the payment years must be one the drawdown has: every month before it leaves the
    // balance above the payout (the months the calculation tells of, up to its last).
    float advanceTo(std::int64_t month);

    std::int64_t month() const { return m_month; }
    float balance() const { return m_balance; }
    std::int64_t paymentMonths() const { return m_paymentMonths; }

private:
    void stepMonth();

    Inputs m_in;
    double m_factor;
    std::int64_t m_paymentMonths;
    std::int64_t m_month = 0;
    float m_balance = 0.0f;
};

}  // namespace calc::detail
