// Stretches of the account taken at once, shared by the payment years and the drawdown:
// runs of a repeating cycle of steps that move the balance alike, and growth to infinity.
#pragma once

#include <algorithm>
#include <cstdint>

#include "account_step.h"

namespace calc::detail {

// Steps taken at once, and the balance they leave.
struct Run {
    std::int64_t steps = 0;
    float balance = 0.0f;
};

// The longest cycle: a payment year, the premium and twelve months.
constexpr int kMaxCycle = 13;

// Finds runs of a cycle of steps (runs.cpp has the argument): repetitions of the cycle that
// each move the balance by the same number of ulps, each of its steps landing where the
// progression says. The cycle is one month (a positive factor), two months (a negative
// factor: the balance swings from one sign to the other) or a payment year.
class RunFinder {
public:
    // `cycle` holds `length` steps, 1 <= length <= kMaxCycle; it must outlive the finder.
    RunFinder(const AccountStep* cycle, int length);

    // A run from `balance` of whole repetitions, at most `stepsLeft` steps; steps = 0 when
    // there is none.
    Run find(float balance, std::int64_t stepsLeft);

private:
    // The cell of one step's balance, and where it stands in the first repetition.
    struct Phase {
        int sign = 1;
        std::int64_t start = 0;  // magnitude in the first repetition
        std::int64_t step = 0;   // change of magnitude per repetition
        int direction = 1;       // -1 once a step has reflected the magnitude
        int ulpExponent = 0;
        std::int64_t cellLow = 0, cellHigh = 0;
        double ulp = 0.0, low = 0.0, high = 0.0;
        double productLow = 0.0;    // the product's binade: [productLow, 2 productLow)
        double offsetInUlps = 0.0;  // this step's drawn - target, in the next ulps
        bool tiesLand = true;       // whether a tie may land on this phase's magnitude
    };

    static void setCell(Phase& phase, const CellPoint& point);
    bool firstRepetition(float balance);
    bool setSteps(std::int64_t step);
    std::int64_t lastRepetition(std::int64_t stepsLeft) const;
    bool holds(int index, std::int64_t i) const;
    bool lands(const Month& month, int index, std::int64_t toMagnitude) const;
    bool holdsAll(std::int64_t i) const;
    std::int64_t predictLastRepetition(std::int64_t stepsLeft) const;

    const AccountStep* m_cycle;
    int m_length;
    bool m_usable = true;
    int m_factorSign[kMaxCycle] = {};
    double m_factorOffset[kMaxCycle] = {};  // |f| - 1
    Phase m_phases[kMaxCycle + 1];          // the last one is the first again, one repetition on
};

// When to look for a run. Looking costs as much as stepping a dozen months or two payment
// years, so it is done before every step while runs come out long; after a look that finds
// none, or only a short one, the next few steps are taken without looking, and the pause
// grows with each such look, up to 255 steps.
class RunLooks {
public:
    // Whether to look before this step; otherwise the step counts towards the pause.
    bool due() {
        if (m_left == 0) return true;
        --m_left;
        return false;
    }
    // After a look: `worthwhile` where it found a run long enough to look again at once.
    void looked(bool worthwhile) {
        m_pause = worthwhile ? 0 : std::min(2 * m_pause + 3, kLongestPause);
        m_left = m_pause;
    }

private:
    static constexpr int kLongestPause = 255;
    int m_pause = 0;
    int m_left = 0;
};

// Growth to infinity (runs.cpp has the argument). A lower bound of the factor by which the
// magnitude of a balance of at least |balance| grows in a month (`monthlyGrowthBelow`) or in
// a payment year, the premium and twelve months (`yearlyGrowthBelow`), for a factor above 1;
// 0 where no bound above 1 holds. The payout, and a premium that works against the sign of
// the balance, count as shares of |balance| at most, since the magnitude only grows.
double monthlyGrowthBelow(float balance, double factor, float payout);
double yearlyGrowthBelow(float balance, double factor, float payout, std::int32_t premium);

// Whether a magnitude that grows at least by `growth` a step passes the largest Single within
// `steps` steps, starting from |balance| (a normal Single): the balance is then an infinity of
// its sign, which every later step keeps.
bool passesLargestWithin(float balance, double growth, std::int64_t steps);

// Growth to infinity as the payment years and the drawdown check for it along the way: the
// bound improves with the magnitude, so a balance is checked again only once its magnitude
// has doubled since the last check, or its sign has changed.
class GrowthCheck {
public:
    // Whether `balance` is an infinity of its sign within `stepsLeft` steps, by the lower
    // bound `growthBelow(balance)` of its growth a step (monthlyGrowthBelow or
    // yearlyGrowthBelow); false, and nothing computed, where no check is due.
    template <typename GrowthBelow>
    bool reachesInfinity(float balance, std::int64_t stepsLeft, const GrowthBelow& growthBelow) {
        return due(balance) && passesLargestWithin(balance, growthBelow(balance), stepsLeft);
    }

private:
    bool due(float balance);
    std::uint32_t m_checkedAt = 0;  // the sign and exponent bits of the last balance checked
};

}  // namespace calc::detail
