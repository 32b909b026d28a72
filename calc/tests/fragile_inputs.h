// Draws of the inputs where the calculation's shortcuts are fragile, for the tests that
// compare it with counting every month:
// - ties: rates whose monthly factor is exactly 1 +- 2^-k or -1 +- 2^-k, payouts of +-2^-k,
//   small multiples of it and whole numbers and a half of a power of two, premiums next to
//   a power of two from 2^24 on; a month's exact result then often lies halfway between two
//   Singles, and so does paying in;
// - factors far from 1: rates of tens of percent up to 1200 % and beyond, near -2400 %,
//   with tiny and subnormal payouts;
// - slow declines and creeps across a power of two, where a run or a whole-number step ends
//   on the lowest or highest magnitude of its cell.
// Each draw is a Single that its nine-digit text (`%.9g`) gives back exactly.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace fragile {

inline std::int64_t uniform(std::mt19937_64& rng, std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
}

inline double logUniform(std::mt19937_64& rng, double low, double high) {
    return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(rng));
}

inline double sign(std::mt19937_64& rng) { return rng() % 2 == 0 ? 1.0 : -1.0; }

// 1200 x 2^-k %: a monthly factor of exactly 1 +- 2^-k (k <= 52), times a small odd
// multiple now and then.
inline float tieRate(std::mt19937_64& rng) {
    const auto k = static_cast<int>(uniform(rng, 0, 60));
    const double multiple = rng() % 3 == 0 ? static_cast<double>(2 * uniform(rng, 0, 3) + 1) : 1.0;
    return static_cast<float>(sign(rng) * multiple * std::ldexp(1200.0, -k));
}

// -2400 +- 1200 x 2^-k %: a factor of -1 +- 2^-k, a balance that swings in sign each month.
inline float swingTieRate(std::mt19937_64& rng) {
    return static_cast<float>(
        -2400.0 + sign(rng) * std::ldexp(1200.0, -static_cast<int>(uniform(rng, 0, 16))));
}

// Factors far from 1: 1.1 to 2 and beyond, 0 to 0.9, whole multiples of 50 % (factors of
// whole numbers and halves of 1/24), and near -2400 % by up to 100 %.
inline float farRate(std::mt19937_64& rng) {
    switch (rng() % 4) {
    case 0: return static_cast<float>(sign(rng) * logUniform(rng, 10.0, 1300.0));
    case 1: return static_cast<float>(sign(rng) * 50.0 * static_cast<double>(uniform(rng, 1, 30)));
    case 2: return static_cast<float>(-2400.0 + sign(rng) * logUniform(rng, 1e-4, 100.0));
    default: return static_cast<float>(sign(rng) * logUniform(rng, 1e-4, 10.0));
    }
}

// +-2^-k, a small multiple of it, n + 1/2 times a power of two, or an odd multiple of a
// power of two and a half: exact halves of ulps of many balances, and whole-number steps
// that fall onto the lowest magnitude of a cell.
inline float tiePayout(std::mt19937_64& rng) {
    switch (rng() % 4) {
    case 3:
        return static_cast<float>(sign(rng) *
                                  (static_cast<double>(2 * uniform(rng, 0, 7) + 1) *
                                       std::ldexp(1.0, static_cast<int>(uniform(rng, 0, 16))) +
                                   0.5 * static_cast<double>(uniform(rng, 0, 1))));
    case 0:
        return static_cast<float>(sign(rng) *
                                  std::ldexp(1.0, -static_cast<int>(uniform(rng, -30, 149))));
    case 1:
        return static_cast<float>(sign(rng) * static_cast<double>(uniform(rng, 1, 7)) *
                                  std::ldexp(1.0, -static_cast<int>(uniform(rng, -20, 149))));
    default:
        return static_cast<float>(sign(rng) * (static_cast<double>(uniform(rng, 0, 8)) + 0.5) *
                                  std::ldexp(1.0, -static_cast<int>(uniform(rng, -10, 40))));
    }
}

// Tiny and subnormal payouts: balances that grow from almost nothing, or creep.
inline float tinyPayout(std::mt19937_64& rng) {
    if (rng() % 2 == 0)
        return static_cast<float>(sign(rng) * static_cast<double>(uniform(rng, 1, 64)) *
                                  std::ldexp(1.0, -149));
    return static_cast<float>(sign(rng) * logUniform(rng, 1e-45, 1e-30));
}

// Premiums that pay in on a tie (2^k + 1 from 2^24 on rounds to even) or next to one.
inline std::int32_t tiePremium(std::mt19937_64& rng) {
    const std::int64_t power = std::int64_t{1} << uniform(rng, 24, 30);
    const std::int64_t offsets[] = {1, -1, 3, -3, 2, 0};
    return static_cast<std::int32_t>(sign(rng) > 0 ? power + offsets[rng() % 6]
                                                   : -(power + offsets[rng() % 6]));
}

// A premium, payout and rate whose balance creeps by about an ulp a month towards an exact
// tie inside the premium's cell: the factor 1 -+ 2^-k takes m 2^-k ulps from a magnitude m,
// the payout -+(1/2 + m0 2^-k) ulps gives them back with half an ulp more, so that the month
// from m0 lands exactly halfway, and from its neighbours within the Double grid, too. Ties
// meet a step of one ulp, whose parity alternates; the creep stops on a fixed point there.
struct TieCreep {
    std::int32_t premium;
    float payout;
    float rate;
};

inline TieCreep tieCreep(std::mt19937_64& rng) {
    const auto k = static_cast<int>(uniform(rng, 28, 44));
    const auto e = static_cast<int>(uniform(rng, 0, 6));  // premiums up to 2^30
    // m0 in [2^23, 2^24), a multiple of 2^(k - 23): 1/2 + m0 2^-k then fits a Single.
    const std::int64_t unit = std::int64_t{1} << (k - 23);
    const std::int64_t m0 =
        uniform(rng, std::int64_t{1} << 23, (std::int64_t{1} << 24) - 1) / unit * unit;
    const double toward = sign(rng);  // +1: creeping up to m0, -1: down
    const std::int64_t start = m0 - static_cast<std::int64_t>(toward) * uniform(rng, 0, 1500);
    TieCreep c{};
    c.premium = static_cast<std::int32_t>(std::ldexp(static_cast<double>(start), e));
    c.payout =
        static_cast<float>(-toward * std::ldexp(0.5 + std::ldexp(static_cast<double>(m0), -k), e));
    c.rate = static_cast<float>(-toward * std::ldexp(1200.0, -k));
    return c;
}

}  // namespace fragile
