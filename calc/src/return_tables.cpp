// The tables of what the policy returns, and their texts: the rates for the horizons of a
// table, the window's results for a range of rates, and each row as a tab-separated line.
#include <calc/calc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "account_run.h"
#include "bits.h"
#include "floating_point_mode.h"

namespace calc {
namespace {

// The rates of the table of rates: 1.00 % to 4.00 % in steps of 0.25 %, exact Singles.
constexpr float kTableRateFirst = 1.0f;
constexpr float kTableRateStep = 0.25f;
constexpr int kTableRates = 13;
// The horizons of the table of horizons: 5 to 60 years after the payment years.
constexpr std::int64_t kTableYearsStep = 5;
constexpr std::int64_t kTableHorizons = 12;
// Typed horizons are kept within +-2^40 months: all longer ones are alike to the search, and
// the labels' arithmetic stays far from overflowing.
constexpr std::int64_t kLongestTypedMonths = std::int64_t{1} << 40;

std::string decimal(std::int64_t value) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The Single's text in the form std::to_chars gives for `precision` significant digits
// (0: the shortest that reads back exactly in round-to-nearest).
std::string singleText(float value, int precision) {
    char text[128];
    const std::to_chars_result r =
        precision == 0
            ? std::to_chars(text, text + sizeof text, value)
            : std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    return std::string(text, r.ptr);
}

// The age at the end of a horizon: the age at the first premium plus the horizon.
std::string ageText(std::int32_t age, std::int64_t months) {
    const std::int64_t years = age + months / 12;
    const std::int64_t rest = months % 12;
    std::string text = decimal(years) + "岁";
    if (rest != 0) text += decimal(rest) + "个月";
    return text;
}

std::string tab(std::string line, std::string_view field) {
    return line.append(1, '\t').append(field);
}

}  // namespace

std::string rateText(float rate) {
    // No text spells an infinity: the shortest that overflows a Single does.
    if (std::isinf(rate)) return rate > 0.0f ? "1e39" : "-1e39";
    const std::uint32_t bits = detail::bitCast<std::uint32_t>(rate);
    // textToSingle reads a decimal to a Double, then to a Single: the shortest text that
    // reads back directly might, through the Double, land on a tie and go the other way. Nine
    // digits suffice in the direct reading; the exact expansion (at most 112 digits) always
    // reads back.
    std::string text = singleText(rate, 0);
    for (int precision = 9;
         detail::bitCast<std::uint32_t>(textToSingle(text)) != bits && precision <= 112;
         ++precision)
        text = singleText(rate, precision);
    return text;
}

std::string percentText(double percent) {
    if (!std::isfinite(percent)) return doubleToText(percent) + "%";
    const detail::FloatingPointMode mode;
    char text[400];  // the largest Double has 309 digits before the point
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 2);
    return std::string(text, r.ptr) + "%";
}

std::string horizonRateLine(const HorizonRate& rate, const InternalRate& irr,
                            std::string_view inflation) {
    const float inflationRead = textToSingle(inflation);
    const bool real = inflationRead != 0.0f;
    std::string line;
    if (rate.kind == HorizonRate::Kind::threshold) {
        const double effective = effectiveYearlyPercent(rate.rate);
        line = rateText(rate.rate);
        line = tab(line, percentText(rate.rate));
        line = tab(line, percentText(effective));
        line = tab(line, real ? percentText(realYearlyPercent(effective, inflationRead)) : "");
        // As the window shows it: the count's low 32 bits.
        const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(rate.months));
        line = tab(line, detail::timeText(detail::fromTwosComplement32(low)));
    } else {
        line = rate.kind == HorizonRate::Kind::noRate ? "none\t\t\t\t" : "all\t\t\t\t";
    }
    if (!irr.found) return line + "\tnone\t\t\t";
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, irr.nominalPercent);
    line = tab(line, std::string_view(text, static_cast<std::size_t>(r.ptr - text)));
    line = tab(line, percentText(irr.nominalPercent));
    line = tab(line, percentText(irr.effectivePercent));
    return tab(line,
               real ? percentText(realYearlyPercent(irr.effectivePercent, inflationRead)) : "");
}

std::vector<TableHorizon> tableHorizons(std::string_view years,
                                        std::optional<std::int64_t> typedMonths) {
    const std::int64_t paidMonths = std::int64_t{std::max(textToInteger(years), 0)} * 12;
    std::vector<TableHorizon> horizons;
    for (std::int64_t k = 1; k <= kTableHorizons; ++k)
        horizons.push_back({paidMonths + 12 * kTableYearsStep * k, false});
    if (!typedMonths) return horizons;
    const std::int64_t typed = std::clamp(*typedMonths, -kLongestTypedMonths, kLongestTypedMonths);
    auto at = std::lower_bound(horizons.begin(), horizons.end(), typed,
                               [](const TableHorizon& h, std::int64_t m) { return h.months < m; });
    if (at != horizons.end() && at->months == typed)
        at->typed = true;
    else
        horizons.insert(at, {typed, true});
    return horizons;
}

std::string horizonRowLine(const HorizonRow& row, std::string_view years, std::string_view age,
                           std::string_view inflation) {
    const std::int64_t months = row.horizon.months;
    const std::int64_t paidMonths = std::int64_t{std::max(textToInteger(years), 0)} * 12;
    const std::int32_t ageRead = textToInteger(age);
    std::string line = decimal(months);
    line = tab(line, detail::timeText(months - paidMonths));
    line = tab(line, ageRead != 0 ? ageText(ageRead, months) : "");
    line = tab(line, row.horizon.typed ? "1" : "0");
    return tab(line, horizonRateLine(row.rate, row.irr, inflation));
}

void rateTable(std::string_view premium, std::string_view years, std::string_view payout,
               std::string_view typedRate, const std::function<void(const RateRow&)>& row) {
    const float typed = textToSingle(typedRate);
    bool typedShown = false;
    auto show = [&](float rate, bool isTyped) {
        row({rate, isTyped, runBreakEven(premium, years, payout, rateText(rate))});
    };
    for (int k = 0; k < kTableRates; ++k) {
        const float rate = kTableRateFirst + kTableRateStep * static_cast<float>(k);
        // The typed rate before the first grid rate above it (NaN never comes from a text).
        if (!typedShown && typed < rate) {
            show(typed, true);
            typedShown = true;
        }
        const bool same = !typedShown && typed == rate;
        show(rate, same);
        typedShown = typedShown || same;
    }
    if (!typedShown) show(typed, true);
}

std::string rateRowLine(const RateRow& row) {
    return rateText(row.rate) + (row.typed ? "\t1\t" : "\t0\t") + resultLine(row.result);
}

}  // namespace calc
