// The break-even calculation: the premiums go into a deposit, the monthly payout comes out
// of it, and the month in which it can no longer pay a full payout is the break-even time.
//
// Every arithmetic step is rounded to Extended, then stored as a Double, and where a Single
// is assigned, rounded once more to a Single. The order of the steps is part of the result.
#include <calc/calc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "account.h"
#include "bits.h"
#include "drawdown.h"
#include "payment_years.h"
#include "extended.h"

namespace calc {
namespace detail {

Inputs readInputs(std::string_view premium, std::string_view years, std::string_view payout,
                  std::string_view rate) {
    return Inputs{textToInteger(premium), textToInteger(years), textToSingle(payout),
                  textToSingle(rate)};
}

double monthlyFactor(float rate) {
    constexpr double kPercentPerYearToMonthly = 1200.0;
    const float monthlyRate =
        static_cast<float>((Extended(rate) / Extended(kPercentPerYearToMonthly)).toDouble());
    return (Extended(static_cast<double>(monthlyRate)) + Extended(1.0)).toDouble();
}

std::int64_t drawdownHorizon(std::int32_t years) {
    if (years >= kHorizonYears) return kEndless;
    constexpr double kMonthsPerYear = 12.0;
    const double horizon =
        (Extended((Extended(static_cast<double>(kHorizonYears)) - Extended(years)).toDouble()) *
         Extended(kMonthsPerYear))
            .toDouble();
    // A whole number of months, at least 12: the month count reaches it exactly.
    return static_cast<std::int64_t>(horizon);
}

std::int64_t monthCount(std::int32_t years, std::int64_t drawdownMonths) {
    constexpr double kMonthsPerYear = 12.0;
    const double months = (Extended((Extended(years) * Extended(kMonthsPerYear)).toDouble()) +
                           Extended(drawdownMonths))
                              .toDouble();
    return static_cast<std::int64_t>(months);
}

std::string timeText(std::int64_t months) {
    // Whole years of 12 months and the months left over; a negative count stays as months.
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

}  // namespace detail

namespace {

using detail::Extended;
using detail::Inputs;

// Single( Double(a op b) ): round to Extended, store as Double, then as Single.
float toSingle(Extended value) { return static_cast<float>(value.toDouble()); }

using Observer = std::function<void(const AccountMonths&)>;

// The payment years `from` to `to` (0 <= from <= to), for the observer months from
// `from` × 12 on.
float runPaymentYears(float balance, std::int64_t from, std::int64_t to, const Inputs& in,
                      double factor, const Observer& observer) {
    detail::PaymentObserver months;
    if (observer) {
        months = [&](std::int64_t paid, std::int64_t count, float landed) {
            observer(AccountMonths{from * 12 + paid, count, AccountPhase::payment, landed});
        };
    }
    return detail::runPaymentYears(balance, to - from, in.premium, factor, in.payout, months);
}

// The drawdown months after the payment years, while the balance stays above the payout, up
// to `horizonMonths` (drawdown.cpp). `paidMonths` only numbers the months for the observer.
detail::Drawdown runDrawdown(float balance, std::int64_t horizonMonths, double factor, float payout,
                             std::int64_t paidMonths, const Observer& observer) {
    detail::DrawdownObserver months;
    if (observer) {
        months = [&](std::int64_t drawdownMonths, std::int64_t count, float landed) {
            // A drawdown that never ends is told up to the step that shows it.
            if (drawdownMonths == detail::kEndless) return;
            observer(
                AccountMonths{paidMonths + drawdownMonths, count, AccountPhase::drawdown, landed});
        };
    }
    return detail::runDrawdown(balance, horizonMonths, factor, payout, months);
}

[[gnu::noinline]] BreakEvenResult runInMode(const Inputs& in, const Observer& observer) {
    const double factor = detail::monthlyFactor(in.rate);

    // Payment years: the hundred-year mark first (its balance is the answer where the
    // drawdown never ends), then the rest.
    const std::int64_t years = detail::paidYears(in);
    const std::int64_t yearsToMark = std::min<std::int64_t>(years, detail::kHorizonYears);
    const float atMark = runPaymentYears(0.0f, 0, yearsToMark, in, factor, observer);
    const float paidIn = runPaymentYears(atMark, yearsToMark, years, in, factor, observer);

    // The drawdown ends at the horizon of (100 - years) × 12 months, counted after the month.
    // From a hundred payment years on no month count reaches it: there only a drawdown that
    // never ends is stopped, and it reaches kEndless.
    const std::int64_t horizonMonths = detail::drawdownHorizon(in.years);
    const detail::Drawdown drawdown =
        runDrawdown(paidIn, horizonMonths, factor, in.payout, years * 12, observer);

    float balance = drawdown.balance;
    std::int32_t totalMonths = detail::kHorizonMonths;
    if (in.years >= detail::kHorizonYears && drawdown.horizonReached) {
        // The deposit never runs dry: the state at the hundred-year mark is the answer.
        balance = atMark;
    } else {
        // The count cut toward zero to 64 bits; its low 32 bits are the count shown.
        const auto wide = static_cast<std::uint64_t>(detail::monthCount(in.years, drawdown.months));
        totalMonths = detail::fromTwosComplement32(static_cast<std::uint32_t>(wide & 0xFFFFFFFFu));
    }

    const float totalReceived =
        toSingle(Extended(static_cast<double>(totalMonths)) * Extended(in.payout));
    const double checkTotal =
        (Extended(static_cast<double>(totalReceived)) + Extended(static_cast<double>(balance)))
            .toDouble();

    BreakEvenResult result;
    result.totalReceived = singleToText(totalReceived);
    result.balance = singleToText(balance);
    result.breakEvenTime = detail::timeText(totalMonths);
    result.checkEquation = integerToText(totalMonths) + "*" + singleToText(in.payout) + "+" +
                           result.balance + "=" + doubleToText(checkTotal);
    result.noticeDue = drawdown.horizonReached;
    return result;
}

}  // namespace

std::string resultLine(const BreakEvenResult& r) {
    std::string line;
    line.reserve(r.totalReceived.size() + r.balance.size() + r.breakEvenTime.size() +
                 r.checkEquation.size() + 6);
    line.append(r.totalReceived).append(1, '\t').append(r.balance).append(1, '\t');
    line.append(r.breakEvenTime).append(1, '\t').append(r.checkEquation).append(1, '\t');
    line.append(1, r.noticeDue ? '1' : '0');
    return line;
}

BreakEvenResult runBreakEven(std::string_view premium, std::string_view years,
                             std::string_view payout, std::string_view rate) {
    return runBreakEven(premium, years, payout, rate, Observer{});
}

BreakEvenResult runBreakEven(std::string_view premium, std::string_view years,
                             std::string_view payout, std::string_view rate,
                             const std::function<void(const AccountMonths&)>& observer) {
    const Inputs in = detail::readInputs(premium, years, payout, rate);
    const detail::FloatingPointMode mode;
    return runInMode(in, observer);
}

}  // namespace calc
