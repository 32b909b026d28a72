// Runs of a repeating cycle of account steps, and growth to infinity: the two exact jumps that
// the payment years and the drawdown share. Each is taken only where it provably lands on the
// balance that taking every step lands on.
//
// 1. A run. Write a balance as b = s m u in its cell (account_step.h): j = 23 for normal
//    Singles, the bit length of m less one for subnormals. Inside a cell the Double grid is
//    v = 2^(j-52) u and the Extended grid w = 2^(j-63) u. A step is b -> Single(Double(
//    Double(b f) - p)); a month is (the monthly factor, the payout), paying in the premium
//    is (1, -premium). Along a progression of balances m_i = m_0 + i K, whose change per
//    repetition K u_0 is a whole number of ulps in the cell of every step of the cycle (so a
//    multiple of every Extended and Double grid that the steps round to: those of each
//    cell's binade and its neighbours), every rounding of a step is a rounding of the offset
//    from the progression alone, as long as the product m u |f| stays strictly inside one
//    binade (no condition where f = 1: the product is then exact) and the result strictly
//    inside its cell (L, H) = (2^j u, 2^(j+1) u). The step's result is then
//        |drawn| = m u + phi(t),   t = m u (|f| - 1),
//    with phi a composition of roundings, hence non-decreasing in t, and t linear in i; for
//    the premium t = 0 and phi is a constant. So the test "drawn lies strictly within half
//    an ulp of (m_i + k) u" holds on an interval of i; so does "or exactly half an ulp away,
//    with m_i + k even" when the step in this cell is even, since the parity of m_i + k is
//    then the same all along. So do the tests that keep the values in their cells and a
//    drawdown month's condition (balance above the payout), each monotone in m. Their
//    conjunction holds on an interval of i: when it holds at i = 0 and at i = I, it holds for
//    every i between, and each of those steps lands exactly on m_i + k. One check at each
//    end certifies I + 1 repetitions. Where the payout outweighs the product, the new
//    magnitude is q - m u |f| instead, and |drawn| = -m u + phi'(t) with phi' non-increasing:
//    the same holds with the next step's progression running the other way. With a negative
//    factor the magnitude moves one way and then the other, so there the drawdown's cycle
//    is a pair of months; a payment year has twelve months, an even number, and comes back
//    to its sign. A step of K = 0 is a fixed point, or a swing, for good.
//
// 2. Growth to infinity. For a factor of magnitude above 1 and a normal balance of magnitude
//    B >= B_0, the five roundings of a month (two to Extended, two to Double, one to Single)
//    lose less than a share 2^-23 of the result's magnitude, so the new magnitude is at
//    least B |f| (1 - 2^-23) - q, where q is the payout drawn against the sign of the result
//    (a payout that adds counts as 0; with a negative factor, whose months swing the sign,
//    all of it), and so at least B (|f| (1 - 2^-23) - q / B_0) = B h. The premium, paid in
//    with the sign of the balance, cannot lower it; paid against it, it leaves at least
//    (B - |premium|)(1 - 2^-23) >= B k. While the bound grows (h > 1, and for a year
//    k h^12 > 1) B stays at least B_0, so after N steps the magnitude is at least B_0 h^N.
//    Within a year a premium paid against the balance takes it below B_0, where q / B_0
//    understates the payout's share; the bound still holds for the payment years, which
//    start from 0 and keep the sign of their first nonzero year-start balance. With a
//    positive factor a premium and a payout that both worked against that sign would have
//    pushed the balance from 0 to the other side, so there the months count q = 0. With a
//    negative factor the payout has the sign that carried the balance from 0 against the
//    premium, so it adds to the magnitude in the first month of each pair and takes from it
//    in the second: from any magnitude x, with F = |f| and e = 1 - 2^-23, the pair leaves
//    at least ((x F + q) e F - q) e >= x (F e)^2 >= x h^2, as F e > 1.
//    That bound, computed by repeated squaring with every product rounded down, passing the
//    largest Single within the steps left proves the balance infinite by then. An infinity
//    keeps its sign through the premium and every month of a factor above 1; a negative
//    factor swings it, and twelve months bring back the sign the year started with.
#include "runs.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace calc::detail {

// ---------------------------------------------------------------------------------------
// 1. Runs.
// ---------------------------------------------------------------------------------------

RunFinder::RunFinder(const AccountStep* cycle, int length) : m_cycle(cycle), m_length(length) {
    assert(length >= 1 && length <= kMaxCycle);
    for (int index = 0; index < length; ++index) {
        const double factor = cycle[index].factor;
        m_factorSign[index] = factor > 0.0 ? 1 : -1;
        m_factorOffset[index] = std::fabs(factor) - 1.0;
        // Far from 1 the product may leave the neighbouring binades.
        if (!(m_factorOffset[index] > -0.5 && m_factorOffset[index] < 1.0)) m_usable = false;
    }
}

void RunFinder::setCell(Phase& phase, const CellPoint& point) {
    phase.sign = point.sign;
    phase.start = point.magnitude;
    phase.ulpExponent = point.ulpExponent;
    phase.cellLow = std::int64_t{1} << point.cellBits;
    phase.cellHigh = 2 * phase.cellLow;
    phase.ulp = powerOfTwo(point.ulpExponent);
    phase.low = static_cast<double>(phase.cellLow) * phase.ulp;
    phase.high = 2.0 * phase.low;
}

// Repetition i of step `index` of the cycle.
bool RunFinder::holds(int index, std::int64_t i) const {
    const Phase& from = m_phases[index];
    const Phase& to = m_phases[index + 1];
    const std::int64_t fromMagnitude = from.start + i * from.step;
    const std::int64_t toMagnitude = to.start + i * to.step;
    if (fromMagnitude < from.cellLow || fromMagnitude >= from.cellHigh) return false;
    if (toMagnitude < to.cellLow || toMagnitude >= to.cellHigh) return false;
    const AccountStep& step = m_cycle[index];
    const float b = singleOf(from.sign, fromMagnitude, from.ulpExponent);
    // A drawdown month is not taken once the balance is no longer above the payout.
    if (step.whileAbovePayout && !(b > step.payout)) return false;
    return lands(monthParts(b, step.factor, step.payout), index, toMagnitude);
}

// The step's Doubles stay inside their binades with the signs the step must give, and the
// difference lies strictly within half an ulp of the target magnitude.
bool RunFinder::lands(const Month& month, int index, std::int64_t toMagnitude) const {
    const Phase& from = m_phases[index];
    const Phase& to = m_phases[index + 1];
    if (m_cycle[index].factor != 1.0) {
        const double product = (from.sign * m_factorSign[index]) * month.withInterest;
        if (!(product > from.productLow && product < 2.0 * from.productLow)) return false;
    }
    const double drawn = to.sign * month.drawn;
    if (!(drawn > to.low && drawn < to.high)) return false;
    const double target = static_cast<double>(toMagnitude) * to.ulp;
    const double miss = std::fabs(drawn - target);  // exact: within a factor of 2
    // A tie rounds to the even magnitude; along a run of even steps the parity stays.
    return miss < 0.5 * to.ulp || (miss == 0.5 * to.ulp && to.tiesLand && toMagnitude % 2 == 0);
}

bool RunFinder::holdsAll(std::int64_t i) const {
    for (int index = 0; index < m_length; ++index)
        if (!holds(index, i)) return false;
    return true;
}

Run RunFinder::find(float balance, std::int64_t stepsLeft) {
    if (!m_usable || stepsLeft < m_length) return {};
    if (!firstRepetition(balance)) return {};
    const Phase& first = m_phases[0];
    const std::int64_t step = m_phases[m_length].start - first.start;
    if (!setSteps(step)) return {};
    const std::int64_t last = lastRepetition(stepsLeft);
    Run run;
    run.steps = (last + 1) * m_length;
    run.balance = singleOf(first.sign, first.start + (last + 1) * step, first.ulpExponent);
    return run;
}

// The first repetition, step by step: it fixes each step's cell, the binade of its product,
// which way it moves the magnitude and how far it lands from the grid. False where a step
// does not land by the rule, or the repetition does not end in the cell it started in,
// moving the magnitude the same way.
bool RunFinder::firstRepetition(float balance) {
    CellPoint point;
    if (!cellPointOf(balance, point)) return false;
    setCell(m_phases[0], point);
    m_phases[0].direction = 1;
    for (int index = 0; index < m_length; ++index) {
        Phase& from = m_phases[index];
        Phase& to = m_phases[index + 1];
        const AccountStep& step = m_cycle[index];
        if (step.whileAbovePayout && !(balance > step.payout)) return false;
        const Month month = monthParts(balance, step.factor, step.payout);
        CellPoint next;
        if (!cellPointOf(month.balance, next)) return false;
        from.productLow = binadeOf(month.withInterest);
        setCell(to, next);
        to.tiesLand = true;
        // The sign of the product, or the other one when the payout outweighs it.
        const bool reflected = next.sign != from.sign * m_factorSign[index];
        to.direction = reflected ? -from.direction : from.direction;
        if (!lands(month, index, next.magnitude)) return false;
        from.offsetInUlps =
            (next.sign * month.drawn - static_cast<double>(next.magnitude) * to.ulp) / to.ulp;
        balance = month.balance;
    }
    const Phase& first = m_phases[0];
    const Phase& again = m_phases[m_length];
    if (again.sign != first.sign || again.direction != 1 ||
        again.ulpExponent != first.ulpExponent || again.cellLow != first.cellLow)
        return false;
    return true;
}

// Every step moves its balance by the same real amount K u0 per repetition (`step` = K, in
// the ulps u0 of the first), one way or the other: K u0 / u in its own ulps, which must be
// whole. False where it is not, or where a step of the first repetition lands on a tie that
// later repetitions would round the other way.
bool RunFinder::setSteps(std::int64_t step) {
    const Phase& first = m_phases[0];
    for (int index = 0; index <= m_length; ++index) {
        Phase& phase = m_phases[index];
        // Cells more than 30 binades apart are left to stepping: a step below 2^24 ulps of
        // the first cell stays below 2^54 ulps of any other, and whole in each.
        const int shift = first.ulpExponent - phase.ulpExponent;
        if (shift < -30 || shift > 30) return false;
        std::int64_t inOwnUlps = 0;
        if (shift >= 0) {
            inOwnUlps = step * (std::int64_t{1} << shift);
        } else {
            const std::int64_t unit = std::int64_t{1} << -shift;
            if (step % unit != 0) return false;
            inOwnUlps = step / unit;
        }
        phase.step = phase.direction * inOwnUlps;
        // With an odd step the parity alternates, and ties would land one way, then the other.
        phase.tiesLand = phase.step % 2 == 0;
    }
    for (int index = 0; index < m_length; ++index)
        if (!m_phases[index + 1].tiesLand && std::fabs(m_phases[index].offsetInUlps) == 0.5)
            return false;
    return true;
}

// The last repetition of the run: the predicted one where every step holds there, else the
// last one before it that does (the repetitions that hold are those from 0 up to some I).
std::int64_t RunFinder::lastRepetition(std::int64_t stepsLeft) const {
    std::int64_t last = predictLastRepetition(stepsLeft);
    if (last > 0 && !holdsAll(last)) {
        // The prediction went past the end: the last repetition that holds lies before it.
        std::int64_t good = 0, bad = last;
        while (bad - good > 1) {
            const std::int64_t mid = good + (bad - good) / 2;
            (holdsAll(mid) ? good : bad) = mid;
        }
        last = good;
    }
    return last;
}

// The last repetition the run may reach, from the steps left, the cells, the loop condition
// and the drift of the offset from the grid. Only a guess where it comes from rounded
// arithmetic: the caller checks the repetition it names.
std::int64_t RunFinder::predictLastRepetition(std::int64_t stepsLeft) const {
    std::int64_t last = stepsLeft / m_length - 1;
    if (m_phases[0].step == 0) return std::max<std::int64_t>(last, 0);
    auto limit = [&last](double repetitions) {
        if (!(repetitions < static_cast<double>(last))) return;
        last = repetitions > 0.0 ? static_cast<std::int64_t>(repetitions) : 0;
    };
    for (int index = 0; index < m_length; ++index) {
        const Phase& from = m_phases[index];
        const Phase& to = m_phases[index + 1];
        const AccountStep& cycleStep = m_cycle[index];
        const double factorOffset = m_factorOffset[index];
        // The cell: every start and target stays in it.
        if (to.step > 0) last = std::min(last, (to.cellHigh - 1 - to.start) / to.step);
        if (to.step < 0) last = std::min(last, (to.start - to.cellLow) / -to.step);
        // The offset drifts by K (|f| - 1) ulps per repetition and must stay within 1/2.
        const double drift = static_cast<double>(to.step) * factorOffset;
        if (drift > 0.0) limit((0.5 - from.offsetInUlps) / drift);
        if (drift < 0.0) limit((from.offsetInUlps + 0.5) / -drift);
        const double step = static_cast<double>(from.step);
        const double start = static_cast<double>(from.start);
        // The product m |f| stays in its binade.
        if (cycleStep.factor != 1.0) {
            const double productLow = from.productLow / (from.ulp * (1.0 + factorOffset));
            if (step > 0.0) limit((2.0 * productLow - start) / step);
            if (step < 0.0) limit((start - productLow) / -step);
        }
        // The balance stays above the payout at the start of a drawdown month.
        if (cycleStep.whileAbovePayout) {
            const double payoutInUlps = cycleStep.payout / from.ulp;
            if (from.sign > 0 && step < 0.0 && payoutInUlps > 0.0)
                limit((start - payoutInUlps) / -step - 1.0);
            if (from.sign < 0 && step > 0.0) limit((-payoutInUlps - start) / step - 1.0);
        }
    }
    return std::max<std::int64_t>(last, 0);
}

// ---------------------------------------------------------------------------------------
// 2. Growth to infinity.
// ---------------------------------------------------------------------------------------

namespace {

// Roundings of results of positive finite Doubles, moved one unit the safe way: never above
// (Below) or never below (Above) the exact result.
double productBelow(double a, double b) { return std::nextafter(a * b, 0.0); }
double differenceBelow(double a, double b) { return std::nextafter(a - b, -HUGE_VAL); }
double quotientAbove(double a, double b) { return std::nextafter(a / b, HUGE_VAL); }

// What the roundings of a step may take: less than this share of a positive result.
const double kKeptShare = 1.0 - std::ldexp(1.0, -23);

// h = |f| (1 - 2^-23) - q / B_0, rounded down; q the payout drawn against the balance.
double monthGrowth(double magnitude, double factorMagnitude, double against) {
    const double kept = productBelow(factorMagnitude, kKeptShare);
    return against > 0.0 ? differenceBelow(kept, quotientAbove(against, magnitude)) : kept;
}

bool growthApplies(float balance, double factorMagnitude, float payout) {
    const float magnitude = std::fabs(balance);
    return factorMagnitude > 1.0 && magnitude >= FLT_MIN && magnitude <= FLT_MAX &&
           std::isfinite(payout);
}

}  // namespace

bool GrowthCheck::due(float balance) {
    const std::uint32_t signAndExponent = bitsOf(balance) & 0xFF800000u;
    if ((signAndExponent ^ m_checkedAt) >> 31 != 0 || signAndExponent > m_checkedAt) {
        m_checkedAt = signAndExponent;
        return true;
    }
    return false;
}

double monthlyGrowthBelow(float balance, double factor, float payout) {
    if (!(factor > 0.0) || !growthApplies(balance, factor, payout)) return 0.0;
    const double sign = balance > 0.0f ? 1.0 : -1.0;
    const double growth =
        monthGrowth(std::fabs(static_cast<double>(balance)), factor, sign * payout);
    return growth > 1.0 ? growth : 0.0;
}

// With a negative factor the months swing the balance from one sign to the other and back
// by the end of the year: the payout may work against it in any month, so all of it counts
// against, and the premium, paid in at the year's start, meets the same sign every year.
double yearlyGrowthBelow(float balance, double factor, float payout, std::int32_t premium) {
    const double factorMagnitude = std::fabs(factor);
    if (!growthApplies(balance, factorMagnitude, payout)) return 0.0;
    const double sign = balance > 0.0f ? 1.0 : -1.0;
    const double magnitude = std::fabs(static_cast<double>(balance));
    const double payoutAgainst =
        factor > 0.0 ? sign * payout : std::fabs(static_cast<double>(payout));
    const double month = monthGrowth(magnitude, factorMagnitude, payoutAgainst);
    if (!(month > 1.0)) return 0.0;
    // k = (1 - |premium| / B_0)(1 - 2^-23) for a premium against the sign, else 1.
    const double against = -sign * static_cast<double>(premium);
    double growth =
        against > 0.0
            ? productBelow(differenceBelow(1.0, quotientAbove(against, magnitude)), kKeptShare)
            : 1.0;
    for (int m = 0; m < 12; ++m) growth = productBelow(growth, month);
    return growth > 1.0 ? growth : 0.0;
}

bool passesLargestWithin(float balance, double growth, std::int64_t steps) {
    if (!(growth > 1.0) || steps <= 0) return false;
    const double start = std::fabs(static_cast<double>(balance));
    assert(start >= FLT_MIN && start <= FLT_MAX);
    const double largest = FLT_MAX;
    // powers[k] <= growth^(2^k)
    double powers[64];
    int count = 1;
    powers[0] = growth;
    while (count < 62 && (std::int64_t{1} << count) <= steps &&
           productBelow(start, powers[count - 1]) <= largest) {
        powers[count] = productBelow(powers[count - 1], powers[count - 1]);
        ++count;
    }
    // The most steps whose bound stays at or below the largest Single, then one more.
    double bound = start;
    std::int64_t taken = 0;
    for (int k = count - 1; k >= 0; --k) {
        const std::int64_t more = std::int64_t{1} << k;
        if (taken + more > steps) continue;
        const double next = productBelow(bound, powers[k]);
        if (next <= largest) {
            bound = next;
            taken += more;
        }
    }
    for (int extra = 0; extra < 64 && taken < steps; ++extra) {
        bound = productBelow(bound, growth);
        ++taken;
        if (bound > largest) return true;
    }
    return false;
}

}  // namespace calc::detail
