// A run counted month by month against the calculation: its check equation, written as the
// calculation writes its own (the total shows the balance to 13 digits), and the comparison
// of the two on four input texts.
#pragma once

#include <calc/calc.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "float_bits.h"
#include "plain_month.h"

inline std::string equationOf(const plain::Stepped& run, float payout) {
    // The calculation's count: the low 32 bits of the months.
    const auto months = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(run.totalMonths) & 0xFFFFFFFFu));
    const auto received = static_cast<float>(
        static_cast<double>(static_cast<long double>(static_cast<double>(months)) * payout));
    const double total = static_cast<double>(static_cast<long double>(received) + run.balance);
    return calc::integerToText(months) + "*" + calc::singleToText(payout) + "+" +
           calc::singleToText(run.balance) + "=" + calc::doubleToText(total);
}

// Runs the calculation on the four texts and expects the balance, the check equation and the
// notice that counting every month gives, counting at most `budget` months.
inline void expectSameAsCounting(const char* premium, const char* years, const char* payout,
                                 const char* rate,
                                 std::int64_t budget = std::numeric_limits<std::int64_t>::max()) {
    const float payoutRead = calc::textToSingle(payout);
    const plain::Stepped expected =
        plain::stepEveryMonth(calc::textToInteger(premium), calc::textToInteger(years), payoutRead,
                              calc::textToSingle(rate), budget);
    ASSERT_TRUE(expected.finished) << "more than " << budget << " months to count";
    const auto r = calc::runBreakEven(premium, years, payout, rate);
    EXPECT_EQ(r.balance, calc::singleToText(expected.balance))
        << "balance bits " << float_bits::bitsOf(expected.balance);
    EXPECT_EQ(r.checkEquation, equationOf(expected, payoutRead));
    EXPECT_EQ(r.noticeDue, expected.notice);
}

// Four input texts with a name for the failure's trace.
struct CountedCase {
    const char* name;
    const char* premium;
    const char* years;
    const char* payout;
    const char* rate;
};

// expectSameAsCounting for each case in turn.
template <std::size_t N>
void expectEachSameAsCounting(const CountedCase (&cases)[N],
                              std::int64_t budget = std::numeric_limits<std::int64_t>::max()) {
    for (const CountedCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameAsCounting(c.premium, c.years, c.payout, c.rate, budget);
    }
}
