// The account's arithmetic with no shortcut of any kind, for the tests' month-by-month
// references: every operation in the x87 `long double` of this platform (Extended), stored as
// a double, assigned to a float. Shares no code with the library. Exact only where `long
// double` is the x87 format; the tests that rely on it say so.
#pragma once

#include <cstdint>
#include <limits>

namespace plain {

struct Account {
    Account(float payout, float rate)
        : payout(payout),
          factor(static_cast<double>(
              static_cast<long double>(static_cast<float>(
                  static_cast<double>(static_cast<long double>(rate) / 1200.0L))) +
              1.0L)) {}

    // One month: interest first, then the payout drawn.
    float month(float balance) const {
        const auto grown = static_cast<double>(static_cast<long double>(balance) * factor);
        return static_cast<float>(static_cast<double>(static_cast<long double>(grown) - payout));
    }

    // The premium paid in at the start of a payment year.
    static float payIn(float balance, std::int32_t premium) {
        return static_cast<float>(static_cast<double>(static_cast<long double>(balance) + premium));
    }

    float payout;
    double factor;
};

// A whole run counted month by month, or as far as a budget of drawdown months allows.
struct Stepped {
    bool finished = false;  // false: more months than the budget
    std::int64_t steppedMonths = 0;  // of the drawdown
    std::int64_t totalMonths = 0;
    float balance = 0.0f;
    bool notice = false;  // the horizon reached
};

// Every month, one by one: the payment years, then the drawdown until the balance is no
// longer above the payout or the month count reaches the horizon.
inline Stepped stepEveryMonth(std::int32_t premium, std::int32_t years, float payout, float rate,
                              std::int64_t budget = std::numeric_limits<std::int64_t>::max()) {
    const Account account(payout, rate);
    Stepped run;
    float balance = 0.0f;
    for (std::int32_t y = 1; y <= years; ++y) {
        balance = Account::payIn(balance, premium);
        for (int m = 0; m < 12; ++m) balance = account.month(balance);
    }
    const std::int64_t horizon = (100 - std::int64_t{years}) * 12;
    std::int64_t drawdown = 0;
    while (balance > payout) {
        if (drawdown == budget) {
            run.steppedMonths = drawdown;
            return run;
        }
        balance = account.month(balance);
        if (++drawdown == horizon) {
            run.notice = true;
            break;
        }
    }
    run.finished = true;
    run.steppedMonths = drawdown;
    run.totalMonths = std::int64_t{years} * 12 + drawdown;
    run.balance = balance;
    return run;
}

}  // namespace plain
