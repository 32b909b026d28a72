// A caller's floating-point mode unlike the usual one, for the tests that show the
// calculation does not depend on it.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

#if defined(__x86_64__) || defined(__SSE__)
#include <xmmintrin.h>
#endif

// Runs `body` the way a caller might leave the floating-point unit: rounding upward, the
// x87 unit (where there is one) at a 53-bit significand, and subnormals flushed to zero
// (MXCSR FTZ and DAZ on x86, FPCR.FZ on ARM64). Checks that `body` leaves all of it as it
// found it (the library hands the caller's mode back), and restores the usual mode
// afterwards. WebAssembly has one mode only (round to nearest, subnormals kept): there
// `body` runs in it.
template <typename Body>
void inForeignFloatingPointMode(Body body) {
#if defined(FE_UPWARD)
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
#endif
#if defined(__i386__) || defined(__x86_64__)
    std::uint16_t savedControlWord = 0;
    asm volatile("fnstcw %0" : "=m"(savedControlWord));
    const std::uint16_t doublePrecisionUpward = 0x0A7F;
    asm volatile("fldcw %0" : : "m"(doublePrecisionUpward));
#endif
#if defined(__x86_64__) || defined(__SSE__)
    const unsigned int savedMxcsr = _mm_getcsr();
    const unsigned int foreignMxcsr = savedMxcsr | 0x8000u | 0x0040u;  // FTZ, DAZ
    _mm_setcsr(foreignMxcsr);
#endif
#if defined(__aarch64__)
    std::uint64_t savedFpcr = 0;
    asm volatile("mrs %0, fpcr" : "=r"(savedFpcr));
    const std::uint64_t foreignFpcr = savedFpcr | (std::uint64_t{1} << 24);  // FZ
    asm volatile("msr fpcr, %0" : : "r"(foreignFpcr));
#endif

    body();

#if defined(FE_UPWARD)
    EXPECT_EQ(std::fegetround(), FE_UPWARD);  // the caller's mode comes back
#endif
#if defined(__aarch64__)
    std::uint64_t fpcrAfter = 0;
    asm volatile("mrs %0, fpcr" : "=r"(fpcrAfter));
    EXPECT_EQ(fpcrAfter, foreignFpcr);
    asm volatile("msr fpcr, %0" : : "r"(savedFpcr));
#endif
#if defined(__x86_64__) || defined(__SSE__)
    EXPECT_EQ(_mm_getcsr() & 0xFFC0u, foreignMxcsr & 0xFFC0u);  // the mode bits, not the flags
    _mm_setcsr(savedMxcsr);
#endif
#if defined(__i386__) || defined(__x86_64__)
    std::uint16_t controlWordAfter = 0;
    asm volatile("fnstcw %0" : "=m"(controlWordAfter));
    EXPECT_EQ(controlWordAfter, doublePrecisionUpward);
    asm volatile("fldcw %0" : : "m"(savedControlWord));
#endif
    std::fesetround(FE_TONEAREST);
}
