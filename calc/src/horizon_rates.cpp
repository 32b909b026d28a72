// What the policy returns: the rate at which it breaks even by a horizon, the effective and
// real yearly rates, and the internal rate of return of its cash flows.
#include <calc/calc.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "account.h"
#include "extended.h"
#include "floating_point_mode.h"
#include "internal_rate.h"
#include "rate_search.h"

namespace calc {
namespace {

using detail::Extended;

// Reads the policy's text inputs and answers the rate questions about it. ratesForHorizons builds
// one RateSearch for the longest horizon asked and queries it once per horizon. Each threshold is
// mapped into a HorizonRate. horizonTable pairs each horizon's threshold with the internal rate of
// return of its cash flows, using the threshold rate as the search's first guess. Every public
// function holds a FloatingPointMode while it computes in Extended; horizonTable does so through
// ratesForHorizons, whose callback runs while that mode is still in force.
HorizonRate horizonRateOf(const detail::RateThreshold& t) {
    using Kind = detail::RateThreshold::Kind;
    HorizonRate r;
    r.kind = t.kind == Kind::threshold   ? HorizonRate::Kind::threshold
             : t.kind == Kind::everyRate ? HorizonRate::Kind::everyRate
                                         : HorizonRate::Kind::noRate;
    r.rate = detail::rateOfKey(t.key);
    // Where no rate works, the month count is -1, whatever the search left in t.months.
    r.months = t.kind == Kind::noRate ? -1 : t.months;
    return r;
}

// f^12 - 1 for the Extended f, in percent.
double yearlyPercentOf(Extended factor) {
    // Takes f^12 by squaring: f^2, then f^4, then f^4 cubed. For a 1% monthly rate, 1.01^12 ≈
    // 1.126825, which gives about 12.68 percent.
    const Extended f2 = factor * factor;
    const Extended f4 = f2 * f2;
    const Extended f12 = f4 * f4 * f4;
    return ((f12 - Extended(1.0)) * Extended(100.0)).toDouble();
}

InternalRate internalRateIn(std::int32_t premium, std::int32_t years, float payout,
                            std::int64_t horizonMonths, double guess) {
    InternalRate r;
    const detail::MonthlyRate monthly =
        detail::internalMonthlyRate({premium, years, payout, horizonMonths}, guess);
    // When no sign change is found, the result keeps its defaults with found false.
    if (!monthly.found) return r;
    r.found = true;
    r.monthly = monthly.rate;
    // The nominal yearly percent is twelve months times 100 percent. For example, 0.005 a month
    // gives 6 percent.
    r.nominalPercent = (Extended(monthly.rate) * Extended(1200.0)).toDouble();
    r.effectivePercent = yearlyPercentOf(Extended(1.0) + Extended(monthly.rate));
    return r;
}

}  // namespace

HorizonRate rateForHorizon(std::string_view premium, std::string_view years,
                           std::string_view payout, std::int64_t horizonMonths) {
    HorizonRate answer;
    ratesForHorizons(premium, years, payout, {horizonMonths},
                     [&](std::size_t, const HorizonRate& r) { answer = r; });
    return answer;
}

void ratesForHorizons(std::string_view premium, std::string_view years, std::string_view payout,
                      const std::vector<std::int64_t>& horizonMonths,
                      const std::function<void(std::size_t, const HorizonRate&)>& answered) {
    // Returning here keeps max_element from being dereferenced on an empty range.
    if (horizonMonths.empty()) return;
    const std::int32_t premiumRead = textToInteger(premium);
    const std::int32_t yearsRead = textToInteger(years);
    const float payoutRead = textToSingle(payout);
    const detail::FloatingPointMode mode;
    // Sizing the search to the largest horizon lets one search answer every horizon, in the order
    // given.
    detail::RateSearch search(premiumRead, yearsRead, payoutRead,
                              *std::max_element(horizonMonths.begin(), horizonMonths.end()));
    for (std::size_t i = 0; i < horizonMonths.size(); ++i)
        answered(i, horizonRateOf(search.thresholdFor(horizonMonths[i])));
}

void horizonTable(std::string_view premium, std::string_view years, std::string_view payout,
                  std::optional<std::int64_t> typedMonths,
                  const std::function<void(const HorizonRow&)>& row) {
    const std::vector<TableHorizon> horizons = tableHorizons(years, typedMonths);
    std::vector<std::int64_t> months;
    for (const TableHorizon& h : horizons) months.push_back(h.months);
    const std::int32_t premiumRead = textToInteger(premium);
    const std::int32_t yearsRead = textToInteger(years);
    const float payoutRead = textToSingle(payout);
    // The same texts are read again inside ratesForHorizons. This callback then runs while that
    // call's FloatingPointMode is held, which covers internalRateIn.
    ratesForHorizons(premium, years, payout, months, [&](std::size_t i, const HorizonRate& rate) {
        // The rate found is close to the internal rate: a good first guess.
        const double guess = rate.kind == HorizonRate::Kind::threshold
                                 ? (Extended(rate.rate) / Extended(1200.0)).toDouble()
                                 : 0.0;
        // Index i matches horizons[i] and months[i], since months was filled from horizons in
        // order.
        row({horizons[i], rate,
             internalRateIn(premiumRead, yearsRead, payoutRead, months[i], guess)});
    });
}

double effectiveYearlyPercent(float ratePercent) {
    const detail::FloatingPointMode mode;
    return yearlyPercentOf(Extended(detail::monthlyFactor(ratePercent)));
}

double realYearlyPercent(double effectivePercent, float inflationPercent) {
    const detail::FloatingPointMode mode;
    const Extended hundred(100.0), one(1.0);
    // The real rate is (1 + e) / (1 + inflation) - 1. With 5 percent and 2 percent, this gives
    // 1.05 / 1.02 - 1 ≈ 2.94 percent.
    const Extended grown = one + Extended(effectivePercent) / hundred;
    const Extended prices = one + Extended(inflationPercent) / hundred;
    return ((grown / prices - one) * hundred).toDouble();
}

InternalRate internalRateOfReturn(std::string_view premium, std::string_view years,
                                  std::string_view payout, std::int64_t horizonMonths) {
    const std::int32_t premiumRead = textToInteger(premium);
    const std::int32_t yearsRead = textToInteger(years);
    const float payoutRead = textToSingle(payout);
    const detail::FloatingPointMode mode;
    // With no threshold to start from, the search is seeded at 0.
    return internalRateIn(premiumRead, yearsRead, payoutRead, horizonMonths, 0.0);
}

}  // namespace calc
