// The pieces of a run of the account that the break-even calculation and the search for the
// rate at which it breaks even by a given month (rate_for_horizon.cpp) share: the monthly
// factor of a rate, the hundred-year horizon of the drawdown, the month count and its text.
#pragma once

#include <cstdint>
#include <string>

namespace calc::detail {

// The monthly factor of a yearly rate in percent: the monthly rate Single( rate ÷ 1200 ),
// then Double( monthly rate + 1 ), each step rounded to Extended first.
double monthlyFactor(float ratePercent);

// The drawdown months after `years` payment years at which the hundred-year notice is due:
// (100 − years) × 12 computed in Double, a whole number of at least 12 below a hundred
// payment years; from a hundred on no month count reaches it, and it is kEndless (only a
// drawdown that never ends is stopped).
std::int64_t drawdownHorizonMonths(std::int32_t years);

// The month count of a run: the Double sum years × 12 + drawdown months, cut toward zero to
// 64 bits. Exact: |years × 12| < 2^35 and the drawdown months of a run that ends are below
// 2^35, so the sum is a whole number well inside a Double's 53 bits. The count shown is its
// low 32 bits.
std::int64_t monthCount(std::int32_t years, std::int64_t drawdownMonths);

// A month count as the break-even time shows it: whole years of 12 months, "年", then the
// months left over and "月" unless there are none; a negative count stays as months.
//   755 -> "62年11月"    228 -> "19年"    11 -> "0年11月"    -10 -> "0年-10月"
std::string timeText(std::int64_t months);

}  // namespace calc::detail
