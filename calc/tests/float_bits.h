// Bit patterns of Singles and Doubles, and hexadecimal for messages: shared by the
// calculation's tests and the fuzz targets.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace float_bits {

inline std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float singleFromBits(std::uint32_t bits) {
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline double doubleFromBits(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// "0x" and the lowest `digits` hexadecimal digits of `value`, upper case:
// hex(0x7F8, 4) is "0x07F8", hex(0x3F800000, 8) is "0x3F800000".
inline std::string hex(std::uint64_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (int i = digits - 1; i >= 0; --i) out += kDigits[(value >> (4 * i)) & 0xFu];
    return out;
}

}  // namespace float_bits
