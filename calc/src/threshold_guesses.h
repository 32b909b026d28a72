// Guesses for a search of a threshold among ordered keys (the Singles of a rate, the Doubles of
// a monthly rate): which key to try next within a bracket whose lower end is on one side of
// the threshold and whose upper end on the other. The guesses only choose the next key; what
// the search answers depends only on the keys it tried.
#pragma once

#include <cstdint>

namespace calc::detail {

// One end of a bracket as the guesses see it: its key, the number x it stands for, and a value
// y that rises through the target across the threshold, roughly in a straight line near it
// (infinite or NaN where it cannot be told).
struct GuessPoint {
    std::int64_t key;
    double x;
    double y;
};

// The steps, each a run of whatever the search tries:
// 1. A guess on a straight line: through the two ends of a bracket whose ends are close (of
//    one sign, within a factor of 2), or through a seed (a model's place of the threshold)
//    with the model's slope. It lands close to the threshold, but on one side of it.
// 2. After it, beyond it: half as far again as the line's slope says the threshold is, to
//    land on the other side and leave a narrow bracket.
// 3. Where that run stayed on the same side (or after a seed without a slope): strides
//    growing fourfold on from it, until one lands on the other side.
// 4. Halving the bracket among the keys: where its ends are far apart (halving the keys finds
//    the binade in a few runs), where a value is not finite, and after a guess with the runs
//    beyond it that did not halve the bracket: once, then three times, seven times... while
//    guesses keep missing so, where the values tell little (a balance decaying towards a
//    subnormal payout), so that the search comes close to halving alone.
class ThresholdGuesses {
public:
    using KeyOf = std::int64_t (*)(double x);

    // `keyOf` maps a number to its key; `firstStride` is the first stride from a seed
    // without a slope.
    ThresholdGuesses(KeyOf keyOf, std::int64_t firstStride)
        : m_keyOf(keyOf), m_firstStride(firstStride) {}

    // The first key to try, if it lies within the bracket then; `slope` is the model's y per
    // x there (0 where there is none).
    void seed(std::int64_t key, double slope) {
        m_seed = key;
        m_seedSlope = slope;
        m_hasSeed = true;
    }

    // The next key to try, strictly between lo.key and hi.key (at least two apart), where
    // y(lo) <= target < y(hi) where both are known.
    std::int64_t next(const GuessPoint& lo, const GuessPoint& hi, double target);

private:
    enum class Step { start, line, beyond, stride, halfway };

    std::int64_t start(const GuessPoint& lo, const GuessPoint& hi);
    std::int64_t beyond(const GuessPoint& lo, const GuessPoint& hi, double target);
    std::int64_t stride(const GuessPoint& lo, const GuessPoint& hi);
    std::int64_t line(const GuessPoint& lo, const GuessPoint& hi, double target);
    std::int64_t within(double x, const GuessPoint& lo, const GuessPoint& hi) const;
    // -1 where the last key tried is the bracket's lower end, 1 where it is the upper one.
    int sideOfLast(const GuessPoint& lo) const { return lo.key == m_lastKey ? -1 : 1; }

    KeyOf m_keyOf;
    std::int64_t m_firstStride;
    Step m_last = Step::start;
    bool m_hasSeed = false;
    std::int64_t m_seed = 0;
    double m_seedSlope = 0.0;
    std::int64_t m_lastKey = 0;   // the key of the last guess
    std::int64_t m_guessKey = 0;  // the key of the last guess on a line
    int m_side = 0;               // the side of the line's guess, or where the strides started
    std::int64_t m_stride = 0;
    double m_slope = 0.0;            // the line's y per x
    std::int64_t m_widthBefore = 0;  // the bracket's width before the line's guess
    int m_misses = 0;                // guesses in a row that did not halve the bracket
    int m_halvingsOwed = 0;          // halvings to make before the next guess
};

}  // namespace calc::detail
