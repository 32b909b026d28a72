// The search for the deposit rate at which the calculation ends by a given month: the runs
// of the account at a Single rate, kept and shared between the month counts asked about.
#pragma once

#include <cstdint>
#include <vector>

namespace calc::detail {

// A Single rate's place among the Singles, as a whole number that orders them: the bits of
// a positive Single, minus the magnitude bits of a negative one; -0 and +0 are both 0 (they
// give the same monthly factor). Keys of adjacent Singles differ by 1.
std::int32_t rateKey(float rate);
float rateOfKey(std::int32_t key);  // 0 gives +0

// One run of the account at one rate, as far as the longest month count asked about.
struct RateRun {
    std::int32_t key;
    double factor;  // the monthly factor of the rate, all the calculation takes of it
    // The month count at which the calculation ends without the notice, or kRunsOn when it
    // ends later than the longest month count, or never without the notice.
    std::int64_t months;
    // Where the balance meets the payout, in months, as a real number: about where a run that
    // ends on the month count m meets it (between m - 1 and m), where one that runs on stands
    // at the longest month count (beyond it); infinite where that cannot be told. Only the
    // guesses of the search use it, never its answers.
    double crossing;
};

inline constexpr std::int64_t kRunsOn = INT64_MAX;

// Month counts beyond this one are all alike: a run that ends, ends within 12 × 2^31 payment
// months and 2^34 drawdown months.
inline constexpr std::int64_t kMonthCountLimit = std::int64_t{1} << 40;

// The answer for one month count.
struct RateThreshold {
    enum class Kind { threshold, everyRate, noRate } kind;
    std::int32_t key;     // the threshold; the highest rate for everyRate, the lowest for noRate
    std::int64_t months;  // the month count of the run at `key` (kRunsOn for noRate)
};

// The runs of one input (premium, payment years, payout) at the rates the searches try, each
// made once, up to the longest month count any search will ask about. Must be used while the
// library's floating-point mode is in force.
class RateSearch {
public:
    RateSearch(std::int32_t premium, std::int32_t years, float payout, std::int64_t longestMonths);

    // The highest threshold among the runs so far between a rate that ends within `months`
    // and the next one up that does not, refined until they are adjacent Singles.
    RateThreshold thresholdFor(std::int64_t months);

    // How many runs of the account the searches have made so far.
    std::size_t runs() const { return m_calculations; }

private:
    const RateRun& runAt(std::int32_t key);
    RateRun run(std::int32_t key, double factor) const;
    std::size_t highestGoodBelowBad(std::int64_t months) const;

    std::int32_t m_premium;
    std::int32_t m_years;
    float m_payout;
    std::int64_t m_longest;       // the longest month count, clamped to +-kMonthCountLimit
    std::vector<RateRun> m_runs;  // ordered by key
    std::size_t m_calculations = 0;
};

}  // namespace calc::detail
