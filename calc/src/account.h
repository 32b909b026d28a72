// The account's inputs as the calculation reads them, and the figures every run of the
// calculation first derives from them: the monthly factor and the drawdown's horizon; and
// the month count it ends on and its text, which the rate search (rate_search.cpp) shares.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace calc::detail {

// The hundred-year horizon, in years and in months.
constexpr std::int32_t kHorizonYears = 100;
constexpr std::int32_t kHorizonMonths = kHorizonYears * 12;

struct Inputs {
    std::int32_t premium;
    std::int32_t years;
    float payout;
    float rate;
};

// The four box texts read as the calculation reads them: premium and years by textToInteger,
// payout and rate by textToSingle.
Inputs readInputs(std::string_view premium, std::string_view years, std::string_view payout,
                  std::string_view rate);

// The monthly factor, Double( Double(Single(rate ÷ 1200)) + 1 ), each operation rounded to
// Extended first. Only under the library's floating-point mode.
double monthlyFactor(float rate);

// The payment years that are paid: none for 0 or fewer.
inline std::int64_t paidYears(const Inputs& in) { return std::max<std::int64_t>(in.years, 0); }

// The drawdown's horizon in months: (100 − years) × 12 computed in Double, a whole number of
// at least 12 for fewer than 100 payment years; kEndless (drawdown.h) from 100 on, where no
// month count reaches it. Only under the library's floating-point mode.
std::int64_t drawdownHorizon(std::int32_t years);

// The month count of a run: the Double sum years × 12 + drawdown months, cut toward zero to
// 64 bits. Exact: |years × 12| < 2^35 and the drawdown months of a run that ends are below
// 2^35, so the sum is a whole number well inside a Double's 53 bits. The count shown is its
// low 32 bits. Only under the library's floating-point mode.
std::int64_t monthCount(std::int32_t years, std::int64_t drawdownMonths);

// A month count as the break-even time shows it: whole years of 12 months, "年", then the
// months left over and "月" unless there are none; a negative count stays as months.
//   755 -> "62年11月"    228 -> "19年"    11 -> "0年11月"    -10 -> "0年-10月"
std::string timeText(std::int64_t months);

}  // namespace calc::detail
