// The account's arithmetic with no shortcut of any kind, for the tests' month-by-month
// references: every operation in the x87 `long double` of this platform (Extended), stored as
// a double, assigned to a float. Shares no code with the library. Exact only where `long
// double` is the x87 format; the tests that rely on it say so.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace plain {

// Whether `long double` is the x87 format here, so that the account below is exact.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
constexpr bool kExact = true;
#else
constexpr bool kExact = false;
#endif
constexpr const char* kNotExactHere = "the month-by-month reference needs the x87 long double";

struct Account {
    Account(float payout, float rate)
        : payout(payout),
          factor(
              static_cast<double>(static_cast<long double>(static_cast<float>(static_cast<double>(
                                      static_cast<long double>(rate) / 1200.0L))) +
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
    bool finished = false;           // false: more months than the budget
    std::int64_t steppedMonths = 0;  // of the drawdown
    std::int64_t totalMonths = 0;
    float balance = 0.0f;
    bool notice = false;  // the horizon reached, or a drawdown that never ends
};

inline bool sameBits(float a, float b) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// The payment years, each but a year that leaves the balance as it found it, bit for bit
// (every later year does the same), then every month of the drawdown, one by one: until the
// balance is no longer above the payout, or the month count reaches the horizon of
// (100 - years) × 12 months. From a hundred payment years on no count reaches it; a balance
// that comes back to the one of two months before repeats for good, so that drawdown never
// ends, and the state after a hundred payment years is the answer. At most `budget` months
// are counted, payment months included.
inline Stepped stepEveryMonth(std::int32_t premium, std::int32_t years, float payout, float rate,
                              std::int64_t budget = std::numeric_limits<std::int64_t>::max()) {
    const Account account(payout, rate);
    Stepped run;
    std::int64_t counted = 0;
    float balance = 0.0f, atMark = 0.0f;
    for (std::int32_t y = 1; y <= years; ++y) {
        if (counted > budget - 12) return run;
        counted += 12;
        const float start = balance;
        balance = Account::payIn(balance, premium);
        for (int m = 0; m < 12; ++m) balance = account.month(balance);
        if (y <= 100) atMark = balance;
        if (sameBits(balance, start)) {
            if (y < 100) atMark = balance;
            break;
        }
    }
    const std::int64_t horizon = (100 - std::int64_t{years}) * 12;
    std::int64_t drawdown = 0;
    float oneBack = balance, twoBack = balance;
    while (balance > payout) {
        if (counted == budget) {
            run.steppedMonths = drawdown;
            return run;
        }
        ++counted;
        twoBack = oneBack;
        oneBack = balance;
        balance = account.month(balance);
        ++drawdown;
        if (years < 100 && drawdown == horizon) {
            run.notice = true;
            break;
        }
        if (years >= 100 && drawdown >= 2 && sameBits(balance, twoBack)) {
            run.finished = true;
            run.notice = true;
            run.steppedMonths = drawdown;
            run.totalMonths = 1200;
            run.balance = atMark;
            return run;
        }
    }
    run.finished = true;
    run.steppedMonths = drawdown;
    run.totalMonths = std::int64_t{years} * 12 + drawdown;
    run.balance = balance;
    return run;
}

// Every month's balance, counted one by one as in stepEveryMonth: the payment years, then
// the drawdown up to the horizon, or with no horizon until the balance repeats the one of
// two months before (from there the drawdown never ends). At most `budget` months.
struct EveryMonth {
    std::vector<float> balances;  // balances[m - 1] is the balance at the end of month m
    std::int64_t paymentMonths = 0;
    bool finished = true;  // false: more months than the budget
};

inline EveryMonth everyMonth(std::int32_t premium, std::int32_t years, float payout, float rate,
                             std::int64_t budget = std::numeric_limits<std::int64_t>::max()) {
    const Account account(payout, rate);
    EveryMonth record;
    const auto over = [&] {
        record.finished = false;
        return record;
    };
    float balance = 0.0f;
    for (std::int32_t y = 1; y <= years; ++y) {
        if (static_cast<std::int64_t>(record.balances.size()) > budget - 12) return over();
        balance = Account::payIn(balance, premium);
        for (int m = 0; m < 12; ++m) record.balances.push_back(balance = account.month(balance));
    }
    record.paymentMonths = static_cast<std::int64_t>(record.balances.size());
    const std::int64_t horizon = (100 - std::int64_t{years}) * 12;
    for (std::int64_t drawdown = 1; balance > payout && (years >= 100 || drawdown <= horizon);
         ++drawdown) {
        if (static_cast<std::int64_t>(record.balances.size()) == budget) return over();
        record.balances.push_back(balance = account.month(balance));
        const std::size_t size = record.balances.size();
        if (years >= 100 && drawdown >= 2 && sameBits(balance, record.balances[size - 3])) break;
    }
    return record;
}

}  // namespace plain
