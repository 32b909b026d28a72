// The tables of what the policy returns, and their texts: the rates for the horizons of a
// table, the window's results for a range of rates, and each row as a tab-separated line.
#include <calc/calc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "account.h"
#include "bits.h"
#include "extended.h"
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

// Percentages are written with two decimals, exactly, below this; from it on (which no rate
// a deposit pays comes near) by the Double rule: a hundred times such a Double needs at most
// 60 bits, exact in Extended, and its whole part fits a Double's 53.
constexpr double kLargestTwoDecimals = 1e13;

// `percent` × 100 rounded to a whole number, to nearest with ties to even, for |percent| below
// kLargestTwoDecimals: the product is exact in Extended, and so is its fraction.
std::int64_t hundredths(double percent) {
    using detail::Extended;
    const Extended exact = Extended(percent) * Extended(100.0);
    const Extended whole = exact.truncated();
    const Extended fraction = (exact - whole).abs();
    auto n = static_cast<std::int64_t>(whole.toDouble());
    const bool up = Extended(0.5) < fraction || (!(fraction < Extended(0.5)) && n % 2 != 0);
    if (up) n += percent < 0.0 ? -1 : 1;
    return n;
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
    char digits[64];
    const std::string text(digits, std::to_chars(digits, digits + sizeof digits, rate).ptr);
    // textToSingle reads a decimal to a Double, then to a Single: a shortest text that reads
    // back only directly can, through the Double, land on a tie and go the other way. Among
    // the rates from -1200 % to 1200 % only +-7.038531e-26 do (all 2.3 × 10^9 were tried).
    // Then the Double rule's texts with more digits: 9 lie within 5 × 10^-9 of the Single,
    // far inside its rounding interval (3 × 10^-8 of it), through the Double too.
    const auto bits = detail::bitCast<std::uint32_t>(rate);
    if (detail::bitCast<std::uint32_t>(textToSingle(text)) == bits) return text;
    const std::string eight = formatSignificant(rate, 8);
    if (detail::bitCast<std::uint32_t>(textToSingle(eight)) == bits) return eight;
    return formatSignificant(rate, 9);
}

std::string percentText(double percent) {
    if (!(std::fabs(percent) < kLargestTwoDecimals)) return doubleToText(percent) + "%";
    const detail::FloatingPointMode mode;
    const std::int64_t n = hundredths(percent);
    const std::int64_t magnitude = n < 0 ? -n : n;
    const auto cents = static_cast<int>(magnitude % 100);
    const char hundredthsDigits[] = {static_cast<char>('0' + cents / 10),
                                     static_cast<char>('0' + cents % 10), '\0'};
    const std::string sign = n < 0 || (n == 0 && std::signbit(percent)) ? "-" : "";
    return sign + decimal(magnitude / 100) + "." + hundredthsDigits + "%";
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
    line = tab(line, doubleToText(irr.nominalPercent));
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
    // The table's horizons are held within +-2^40; held so here too, the labels' arithmetic
    // cannot overflow.
    const std::int64_t months =
        std::clamp(row.horizon.months, -kLongestTypedMonths, kLongestTypedMonths);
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
