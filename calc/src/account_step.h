// One step of the account, and the cells of the Single grid that the shortcuts reason in.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>

#include "bits.h"
#include "extended.h"

namespace calc::detail {

// One step with the two Doubles it goes through: the balance times a factor, then a payout
// drawn. Every operation is rounded to Extended and stored as a Double; the new balance is
// that Double assigned to a Single.
struct Month {
    double withInterest;
    double drawn;
    float balance;
};

inline Month monthParts(float balance, double factor, double payout) {
    const double withInterest = (Extended(balance) * Extended(factor)).toDouble();
    const double drawn = (Extended(withInterest) - Extended(payout)).toDouble();
    return {withInterest, drawn, static_cast<float>(drawn)};
}

// A month: interest on the balance first, then the payout drawn.
inline float monthStep(float balance, double factor, float payout) {
    return monthParts(balance, factor, payout).balance;
}

// The premium paid in at the start of a payment year.
inline float payInStep(float balance, std::int32_t premium) {
    return static_cast<float>((Extended(balance) + Extended(premium)).toDouble());
}

// A step of a repeating cycle of the account, as a month: balance × factor − payout. A month
// is (the monthly factor, the payout). Paying in the premium is (1, −premium): the product is
// the balance itself, exactly, and subtracting −premium (−0 for a premium of 0) rounds as
// adding the premium does, for every balance.
struct AccountStep {
    double factor;
    double payout;
    bool whileAbovePayout;  // a drawdown month: taken only while the balance is above the payout
};

inline AccountStep payInAsStep(std::int32_t premium) {
    return {1.0, -static_cast<double>(premium), false};
}

// ---------------------------------------------------------------------------------------
// Cells of the Single grid. A nonzero finite Single is s m u: a sign s, an ulp u = 2^e and a
// whole magnitude m in a cell [2^j, 2^(j+1)): j = 23 for normal Singles; for the subnormals
// (u = 2^-149) the bit length of m less one.
// ---------------------------------------------------------------------------------------

struct CellPoint {
    int sign = 1;  // +1 or -1
    std::int64_t magnitude = 0;
    int ulpExponent = 0;  // u = 2^ulpExponent
    int cellBits = 0;     // the cell is [2^cellBits, 2^(cellBits + 1))
};

inline int bitLength(std::uint32_t value) {
    int length = 0;
    while (value != 0) {
        ++length;
        value >>= 1;
    }
    return length;
}

// False for zero, infinities and NaNs.
inline bool cellPointOf(float balance, CellPoint& point) {
    const std::uint32_t bits = bitCast<std::uint32_t>(balance);
    const std::uint32_t field = (bits >> 23) & 0xFFu;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    if (field == 0xFFu || (field == 0 && fraction == 0)) return false;
    point.sign = (bits >> 31) != 0 ? -1 : 1;
    if (field == 0) {
        point.magnitude = fraction;
        point.ulpExponent = -149;
        point.cellBits = bitLength(fraction) - 1;
    } else {
        point.magnitude = std::int64_t{fraction} | (std::int64_t{1} << 23);
        point.ulpExponent = static_cast<int>(field) - 150;
        point.cellBits = 23;
    }
    return true;
}

// The Single s m 2^e, for a magnitude 1 <= m < 2^24 on a grid that exists (e = -149 or m >=
// 2^23).
inline float singleOf(int sign, std::int64_t magnitude, int ulpExponent) {
    std::uint32_t bits = sign < 0 ? 0x80000000u : 0u;
    if (magnitude < (std::int64_t{1} << 23)) {
        bits |= static_cast<std::uint32_t>(magnitude);  // subnormal, u = 2^-149
    } else {
        bits |= static_cast<std::uint32_t>(ulpExponent + 150) << 23;
        bits |= static_cast<std::uint32_t>(magnitude - (std::int64_t{1} << 23));
    }
    return bitCast<float>(bits);
}

// 2^exponent for -149 <= exponent <= 127, exactly.
inline double powerOfTwo(int exponent) {
    assert(exponent >= -149 && exponent <= 127);
    return bitCast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// The power of two at or below |value|, for a finite nonzero normal Double.
inline double binadeOf(double value) {
    assert(std::isnormal(value));
    return bitCast<double>(bitCast<std::uint64_t>(value) & 0x7FF0000000000000u);
}

// The balance's bits, for comparing balances bit for bit (NaNs and signed zeros included).
inline std::uint32_t bitsOf(float balance) { return bitCast<std::uint32_t>(balance); }

}  // namespace calc::detail
