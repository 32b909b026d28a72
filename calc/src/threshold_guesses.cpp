// The guesses of a threshold search (threshold_guesses.h). Their arithmetic is Extended,
// with every step rounded alike on every machine, so that every machine tries the same keys.
#include "threshold_guesses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "extended.h"

namespace calc::detail {
namespace {

// How far the run after a guess on a line goes, in the line's distance to the threshold: half
// as far again lands on the other side but for a slope off by a third, and leaves a bracket
// of about half the guess's distance. (Over 400 inputs of every size, 1.5 took 5 % fewer runs
// than 2, and 1.25 2 % fewer still, but misses more often where the slope is off.)
constexpr double kBeyond = 1.5;
// Strides stop growing here: keys span less than 2^63.
constexpr std::int64_t kLongestStride = std::int64_t{1} << 60;

// Whether a straight line is worth drawing between two numbers: where they differ in sign or
// by more than a factor of 2, the value is seldom near a straight line between them, and
// halving among the keys finds the binade sooner.
bool closeEnough(double low, double high) {
    if (!(low > 0.0 && high > 0.0) && !(low < 0.0 && high < 0.0)) return false;
    const double small = std::min(std::fabs(low), std::fabs(high));
    const double large = std::max(std::fabs(low), std::fabs(high));
    return large <= 2.0 * small;
}

}  // namespace

std::int64_t ThresholdGuesses::within(double x, const GuessPoint& lo, const GuessPoint& hi) const {
    return std::clamp(m_keyOf(x), lo.key + 1, hi.key - 1);
}

std::int64_t ThresholdGuesses::next(const GuessPoint& lo, const GuessPoint& hi, double target) {
    const std::int64_t width = hi.key - lo.key;
    const std::int64_t halfway = lo.key + width / 2;
    if (m_halvingsOwed > 0) {
        --m_halvingsOwed;
        m_last = Step::halfway;
        return halfway;
    }
    switch (m_last) {
    case Step::start:
        if (m_hasSeed && lo.key < m_seed && m_seed < hi.key) return start(lo, hi);
        break;
    case Step::line: return beyond(lo, hi, target);
    case Step::beyond:
        // Still on the side of the line's guess: striding on from there.
        if (sideOfLast(lo) == m_side) {
            const std::int64_t gone = std::max(m_lastKey - m_guessKey, m_guessKey - m_lastKey);
            m_stride = 4 * std::min(gone, kLongestStride / 4);
            m_last = Step::stride;
            return stride(lo, hi);
        }
        break;
    case Step::stride:
        if (m_side == 0 || sideOfLast(lo) == m_side) return stride(lo, hi);
        break;
    case Step::halfway: break;
    }
    // A guess, with the runs beyond it, that did not halve the bracket owes halvings: one,
    // then three, seven... while guesses keep missing so.
    if (m_last == Step::beyond || m_last == Step::stride) {
        m_misses = width <= m_widthBefore / 2 ? 0 : std::min(m_misses + 1, 6);
        m_halvingsOwed = (1 << m_misses) - 1;
    }
    m_last = Step::halfway;
    if (m_halvingsOwed > 0) {
        --m_halvingsOwed;
        return halfway;
    }
    if (!std::isfinite(lo.y) || !std::isfinite(hi.y) || !(hi.y > lo.y) || !closeEnough(lo.x, hi.x))
        return halfway;
    return line(lo, hi, target);
}

std::int64_t ThresholdGuesses::start(const GuessPoint& lo, const GuessPoint& hi) {
    m_lastKey = m_guessKey = m_seed;
    m_widthBefore = hi.key - lo.key;
    if (m_seedSlope > 0.0 && std::isfinite(m_seedSlope)) {
        m_last = Step::line;
        m_slope = m_seedSlope;
    } else {
        m_last = Step::stride;
        m_side = 0;
        m_stride = m_firstStride;
    }
    return m_seed;
}

// Beyond the line's guess, now an end of the bracket: half as far again as its value's
// distance from the target at the line's slope.
std::int64_t ThresholdGuesses::beyond(const GuessPoint& lo, const GuessPoint& hi, double target) {
    m_side = sideOfLast(lo);
    const GuessPoint& guessed = m_side < 0 ? lo : hi;
    const Extended distance = (Extended(target) - Extended(guessed.y)) / Extended(m_slope);
    const double x = (Extended(guessed.x) + distance * Extended(kBeyond)).toDouble();
    m_last = Step::beyond;
    m_lastKey = std::isfinite(x) ? within(x, lo, hi) : (m_side < 0 ? lo.key + 1 : hi.key - 1);
    return m_lastKey;
}

std::int64_t ThresholdGuesses::stride(const GuessPoint& lo, const GuessPoint& hi) {
    if (m_side == 0) m_side = sideOfLast(lo);
    const std::int64_t key = m_side < 0 ? m_lastKey + m_stride : m_lastKey - m_stride;
    m_stride = std::min(m_stride * 4, kLongestStride);
    m_lastKey = std::clamp(key, lo.key + 1, hi.key - 1);
    return m_lastKey;
}

std::int64_t ThresholdGuesses::line(const GuessPoint& lo, const GuessPoint& hi, double target) {
    const Extended slope = (Extended(hi.y) - Extended(lo.y)) / (Extended(hi.x) - Extended(lo.x));
    const double x = (Extended(lo.x) + (Extended(target) - Extended(lo.y)) / slope).toDouble();
    const std::int64_t width = hi.key - lo.key;
    if (!std::isfinite(x)) return lo.key + width / 2;
    m_last = Step::line;
    m_slope = slope.toDouble();
    m_widthBefore = width;
    m_lastKey = m_guessKey = within(x, lo, hi);
    return m_lastKey;
}

}  // namespace calc::detail
