// The search for the deposit rate at which the calculation ends by a given month.
//
// A run at one rate says more than whether it ends by one month count: it says at which
// month it ends, and about where its balance meets the payout. So every run goes as far as
// the longest month count asked about (its payment years, the costly part where there are
// thousands of them, are the same for every month count), is kept, and serves every search:
// the bracket of a month count is the highest pair of adjacent runs, in the order of their
// rates, of which the lower ends by it and the upper does not.
//
// The rate tried first is a model's: the rate at which a deposit without roundings, fed the
// premiums and drained by the payouts, holds exactly one payout at the month count (where
// the calculation counts it dry), with the model's slope (internal_rate.h). Its roundings
// move the threshold by a few to a few thousand Singles; the guesses of
// threshold_guesses.h, on where each run's balance meets the payout, close in from there.
// The guesses only choose which rate to run: the answer is a pair of adjacent Singles whose
// runs were made, the lower ending by the month count and the upper not.
#include "rate_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "account.h"
#include "bits.h"
#include "drawdown.h"
#include "extended.h"
#include "internal_rate.h"
#include "payment_years.h"
#include "threshold_guesses.h"

namespace calc::detail {
namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
// The range searched: -1200 % (bits 0xC4960000) to 1200 % (0x44960000).
constexpr std::int32_t kLowestKey = -0x44960000;
constexpr std::int32_t kHighestKey = 0x44960000;

// The first stride from a seed without a slope: 8 Singles.
constexpr std::int64_t kFirstStride = 8;

std::int64_t keyOfRate(double rate) { return rateKey(static_cast<float>(rate)); }

GuessPoint pointOf(const RateRun& r) { return {r.key, rateOfKey(r.key), r.crossing}; }

// Where a run that ended on month count `months` with the balance b, at or below the payout
// p, met the payout: the month before held about (b + p) / f, and between the two months the
// balance is taken as a straight line. Where that does not hold (a run that ended with its
// payment years), the month count itself.
double crossingOfEnd(std::int64_t months, float balance, float payout, double factor) {
    const Extended b(balance), p(payout);
    const Extended before = (b + p) / Extended(factor);
    const double share = ((before - p) / (before - b)).toDouble();
    if (!(share > 0.0 && share <= 1.0)) return static_cast<double>(months);
    return (Extended(months - 1) + Extended(share)).toDouble();
}

// Where a run that still holds the balance b above the payout p at month count `months` will
// meet it: in the months it takes to draw b - p with the interest on the mean of b and p,
// (b - p) / (p - (f - 1) (b + p) / 2); infinite where the interest outgrows the payout.
double crossingOfRunOn(std::int64_t months, float balance, float payout, double factor) {
    const Extended b(balance), p(payout), half(0.5);
    const Extended drawn = p - (Extended(factor) - Extended(1.0)) * (b + p) * half;
    if (!(Extended(0.0) < drawn)) return HUGE_VAL;
    return (Extended(months) + (b - p) / drawn).toDouble();
}

}  // namespace

std::int32_t rateKey(float rate) {
    const auto bits = bitCast<std::uint32_t>(rate);
    const auto magnitude = static_cast<std::int32_t>(bits & ~kSignBit);
    return (bits & kSignBit) != 0 ? -magnitude : magnitude;
}

float rateOfKey(std::int32_t key) {
    const std::uint32_t magnitude =
        key < 0 ? 0u - static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(key);
    return bitCast<float>(key < 0 ? magnitude | kSignBit : magnitude);
}

RateSearch::RateSearch(std::int32_t premium, std::int32_t years, float payout,
                       std::int64_t longestMonths)
    : m_premium(premium),
      m_years(years),
      m_payout(payout),
      m_longest(std::clamp(longestMonths, -kMonthCountLimit, kMonthCountLimit)) {}

// The run at `key` as far as the longest month count: the payment years, then the drawdown up
// to the calculation's own horizon or the longest month count, whichever comes first.
RateRun RateSearch::run(std::int32_t key, double factor) const {
    RateRun r{key, factor, kRunsOn, HUGE_VAL};
    const std::int64_t paidMonths = monthCount(m_years, 0);
    // The payment years alone take their months: no rate ends sooner.
    const std::int64_t allowed = m_longest - paidMonths;
    if (allowed < 0) return r;
    const float paidIn =
        runPaymentYears(0.0f, std::max<std::int64_t>(m_years, 0), m_premium, factor, m_payout);
    Drawdown d;
    d.balance = paidIn;
    const std::int64_t horizon = drawdownHorizon(m_years);
    const std::int64_t stop = std::min(horizon, allowed);
    // With no month left the drawdown must not take one; runDrawdown takes at least one.
    if (stop > 0 && paidIn > m_payout) d = runDrawdown(paidIn, stop, factor, m_payout);
    // Reaching the calculation's own horizon is the notice, even on a month that ends it.
    const bool noticeDue = d.horizonReached && stop == horizon;
    if (!noticeDue && !(d.balance > m_payout)) {
        r.months = monthCount(m_years, d.months);
        r.crossing = crossingOfEnd(r.months, d.balance, m_payout, factor);
    } else if (!noticeDue) {
        r.crossing = crossingOfRunOn(m_longest, d.balance, m_payout, factor);
    }
    return r;
}

const RateRun& RateSearch::runAt(std::int32_t key) {
    auto at = std::lower_bound(m_runs.begin(), m_runs.end(), key,
                               [](const RateRun& r, std::int32_t k) { return r.key < k; });
    if (at != m_runs.end() && at->key == key) return *at;
    // The rate enters the calculation only through its monthly factor, which rises with the
    // rate: a rate of the same factor as the run next to it in the order gives its results.
    // (Below about 10^-13 % every rate has the factor 1.)
    const double factor = monthlyFactor(rateOfKey(key));
    const RateRun* same = nullptr;
    if (at != m_runs.end() && at->factor == factor) same = &*at;
    if (at != m_runs.begin() && std::prev(at)->factor == factor) same = &*std::prev(at);
    RateRun r = same ? RateRun{key, factor, same->months, same->crossing} : run(key, factor);
    if (!same) ++m_calculations;
    return *m_runs.insert(at, r);
}

// The index of the highest run that ends within `months` and has one above it; the run
// above it does not end within `months`. Needs the highest run not to end within it.
std::size_t RateSearch::highestGoodBelowBad(std::int64_t months) const {
    std::size_t i = m_runs.size() - 1;
    while (i > 0 && m_runs[i].months > months) --i;
    return i;
}

RateThreshold RateSearch::thresholdFor(std::int64_t months) {
    months = std::clamp(months, -kMonthCountLimit, kMonthCountLimit);
    const RateRun top = runAt(kHighestKey);
    if (top.months <= months) return {RateThreshold::Kind::everyRate, top.key, top.months};
    if (runAt(kLowestKey).months > months)
        return {RateThreshold::Kind::noRate, kLowestKey, kRunsOn};
    ThresholdGuesses guesses(keyOfRate, kFirstStride);
    // The rate at which a deposit without roundings holds one payout at the end.
    const CashFlows flows{m_premium, m_years, m_payout, months, 1};
    const MonthlyRate model = internalMonthlyRate(flows, HUGE_VAL);
    if (model.found)
        guesses.seed(keyOfRate((Extended(model.rate) * Extended(1200.0)).toDouble()),
                     modelMonthsPerPercent(flows, model.rate));
    while (true) {
        const std::size_t i = highestGoodBelowBad(months);
        const RateRun lo = m_runs[i], hi = m_runs[i + 1];
        if (std::int64_t{hi.key} - lo.key == 1)
            return {RateThreshold::Kind::threshold, lo.key, lo.months};
        const std::int64_t key =
            guesses.next(pointOf(lo), pointOf(hi), static_cast<double>(months));
        runAt(static_cast<std::int32_t>(key));
    }
}

}  // namespace calc::detail
