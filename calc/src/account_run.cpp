// The pieces of a run of the account shared by the break-even calculation and the rate
// search (account_run.h).
#include "account_run.h"

#include <charconv>

#include "drawdown.h"
#include "extended.h"

namespace calc::detail {
namespace {

constexpr double kPercentPerYearToMonthly = 1200.0;
constexpr double kMonthsPerYear = 12.0;
// The hundred-year horizon, in years as a count and as a Double.
constexpr std::int32_t kHorizonYearsInt = 100;
constexpr double kHorizonYears = kHorizonYearsInt;

}  // namespace

double monthlyFactor(float ratePercent) {
    const auto monthlyRate =
        static_cast<float>((Extended(ratePercent) / Extended(kPercentPerYearToMonthly)).toDouble());
    return (Extended(static_cast<double>(monthlyRate)) + Extended(1.0)).toDouble();
}

std::int64_t drawdownHorizonMonths(std::int32_t years) {
    if (years >= kHorizonYearsInt) return kEndless;
    const double horizon = (Extended((Extended(kHorizonYears) - Extended(years)).toDouble()) *
                            Extended(kMonthsPerYear))
                               .toDouble();
    // A whole number of months, at least 12: the month count reaches it exactly.
    return static_cast<std::int64_t>(horizon);
}

std::int64_t monthCount(std::int32_t years, std::int64_t drawdownMonths) {
    const double months = (Extended((Extended(years) * Extended(kMonthsPerYear)).toDouble()) +
                           Extended(drawdownMonths))
                              .toDouble();
    return static_cast<std::int64_t>(months);
}

std::string timeText(std::int64_t months) {
    const std::int64_t wholeYears = months >= 12 ? months / 12 : 0;
    const std::int64_t restMonths = months >= 12 ? months % 12 : months;
    char digits[24];
    std::string text(digits, std::to_chars(digits, digits + sizeof digits, wholeYears).ptr);
    text += "年";
    if (restMonths != 0) {
        text.append(digits, std::to_chars(digits, digits + sizeof digits, restMonths).ptr);
        text += "月";
    }
    return text;
}

}  // namespace calc::detail
