// Writing numbers as text: the Integer, Single and Double rules.
#include <calc/calc.h>

#include <gtest/gtest.h>

#include "float_bits.h"
#include "foreign_mode.h"

#include <cstdint>
#include <limits>
#include <string>

namespace {

using float_bits::doubleFromBits;
using float_bits::singleFromBits;

// Pairs a raw bit pattern with the text expected for it, so negative zero, subnormals and NaNs
// with particular sign and payload bits can be written exactly.
struct SingleCase {
    std::uint32_t bits;
    const char* text;
};

// The expectations show six significant digits, with exponent form once the decimal exponent
// reaches 6 or falls below -4 (0.0001 stays fixed, 1e-005 does not). Exponents always have three
// digits. Every NaN is written as 1.#QNAN whatever its sign or payload, and -0 is written as 0.
const SingleCase kSingleCases[] = {
    {0x00000000, "0"},
    {0x80000000, "0"},  // negative zero
    {0x41C770A4, "24.93"},
    {0x40333333, "2.8"},
    {0x46E9B800, "29916"},
    {0x4996B438, "1.23457e+006"},  // 1234567
    {0x3900F990, "0.000123"},
    {0xC18C0000, "-17.5"},
    {0x4B189680, "1e+007"},
    {0x7F7FC99E, "3.4e+038"},
    {0x4996B428, "1.23457e+006"},  // 1234565: an exact 5 in the seventh digit rounds up
    {0x47F12040, "123457"},        // 123456.5
    {0x497423F8, "1e+006"},        // 999999.5
    {0x47C34FFA, "100000"},        // 99999.953125: rounding adds a digit
    {0x3DCCCCCD, "0.1"},
    {0x3727C5AC, "1e-005"},
    {0x7F7FFFFF, "3.40282e+038"},  // largest finite
    {0x007FFFFF, "1.17549e-038"},  // largest subnormal
    {0x00000004, "1e-044"},        // four times the smallest subnormal
    {0x00000001, "0"},             // smallest subnormal
    {0x80000001, "0"},             // its negative: -0 is written without a sign
    {0x497423F0, "999999"},
    {0x49742400, "1e+006"},
    {0x38D1B717, "0.0001"},
    {0x4640E400, "12345"},
    {0x3F800000, "1"},
    {0x7F800000, "1.#INF"},
    {0xFF800000, "-1.#INF"},
    {0x7FC00000, "1.#QNAN"},
    {0xFFC00000, "1.#QNAN"},
    {0x7F800001, "1.#QNAN"},  // signalling, with a payload
    {0xFFBFFFFF, "1.#QNAN"},
};

// The trace prints the bit pattern in hex, so a failing row can be found in the table.
TEST(WriteNumber, SinglesRoundToSixDigits) {
    for (const SingleCase& c : kSingleCases) {
        SCOPED_TRACE(testing::Message() << "bits 0x" << std::hex << c.bits);
        EXPECT_EQ(calc::singleToText(singleFromBits(c.bits)), c.text);
    }
}

// Holds the value itself rather than its bits, because most rows are literals or sums whose
// rounding is part of what is tested.
struct DoubleCase {
    double value;
    const char* text;
};

// Thirteen significant digits explain each row. 0.1 + 0.2 gives 0.3 because its binary error lies
// past the thirteenth digit. 1234567890123.5 stays fixed with thirteen digits, while 1e13 and
// 9999999999999.5 (rounded up to fourteen digits) switch to exponent form. Unlike singles, doubles
// keep the NaN sign and tell IND (negative, no payload), QNAN and SNAN apart.
TEST(WriteNumber, DoublesUseThirteenDigits) {
    const DoubleCase cases[] = {
        {123456.789, "123456.789"},
        {0.1 + 0.2, "0.3"},
        {1e15, "1e+015"},
        {1e-5, "1e-005"},
        {1e13, "1e+013"},
        {9999999999999.5, "1e+013"},
        {1234567890123.5, "1234567890124"},
        {2.0 / 3.0, "0.6666666666667"},
        {-2.5e-7, "-2.5e-007"},
        {0.10000000000015, "0.1000000000002"},  // cut at 18, up at 17, up at 13
        {18822.150390625 + 2.9967122077941895, "18825.14710283"},
        {29916 + 9878.8701171875, "39794.87011719"},
        {1200 + -187.15826416015625, "1012.84173584"},
        {144994.328125, "144994.328125"},
        {0.0001, "0.0001"},
        {0.0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::max(), "1.797693134862e+308"},
        {std::numeric_limits<double>::denorm_min(), "4.940656458412e-324"},
        {-1.234567890123e-308, "-1.234567890123e-308"},
        {std::numeric_limits<double>::infinity(), "1.#INF"},
        {-std::numeric_limits<double>::infinity(), "-1.#INF"},
        {doubleFromBits(0xFFF8000000000000), "-1.#IND"},
        {doubleFromBits(0x7FF8000000000000), "1.#QNAN"},
        {doubleFromBits(0xFFF8000000000001), "-1.#QNAN"},
        {doubleFromBits(0x7FF0000000000001), "1.#SNAN"},
        {doubleFromBits(0xFFF0000000000001), "-1.#SNAN"},
    };
    // Each row is traced by its expected text, since the value may not print recognisably.
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calc::doubleToText(c.value), c.text);
    }
}

// At precision 6 the double's special values keep their sign and their IND or SNAN mark, as they
// do at thirteen digits, rather than collapsing to 1.#QNAN as singles do.
TEST(WriteNumber, SpecialValuesLookTheSameAtBothPrecisions) {
    EXPECT_EQ(calc::formatSignificant(doubleFromBits(0x7FF8000000000000), 6), "1.#QNAN");
    EXPECT_EQ(calc::formatSignificant(doubleFromBits(0xFFF8000000000000), 6), "-1.#IND");
    EXPECT_EQ(calc::formatSignificant(-std::numeric_limits<double>::infinity(), 6), "-1.#INF");
    EXPECT_EQ(calc::formatSignificant(doubleFromBits(0xFFF0000000000001), 6), "-1.#SNAN");
}

// INT32_MIN is the edge case, because its magnitude has no positive int32 counterpart.
TEST(WriteNumber, IntegersArePlainDecimals) {
    EXPECT_EQ(calc::integerToText(0), "0");
    EXPECT_EQ(calc::integerToText(-5), "-5");
    EXPECT_EQ(calc::integerToText(2147483647), "2147483647");
    EXPECT_EQ(calc::integerToText(INT32_MIN), "-2147483648");
}

// Gathers every text and value from one run, so the same run can be made in two floating-point
// modes and the results compared field by field.
struct Results {
    std::string single, subnormalSingle, doubled, equation, tinyEquation;
    float value = 0.0f, subnormalValue = 0.0f;
};

// The inputs are chosen where the result turns on rounding an exact tie, on subnormals or on
// parsing text: a seventh digit of exactly 5, a subnormal single, a double that rounds three
// times, and a break-even with a subnormal rate.
Results computeResults() {
    Results r;
    r.single = calc::singleToText(singleFromBits(0x4996B428));  // seventh digit an exact 5
    r.subnormalSingle = calc::singleToText(singleFromBits(0x000116C2));
    r.doubled = calc::doubleToText(0.10000000000015);
    r.equation = calc::runBreakEven("1000", "10", "24.93", "2.8").checkEquation;
    r.tinyEquation = calc::runBreakEven("0", "1", "1e-40", "-1").checkEquation;
    r.value = calc::textToSingle("24.93");
    r.subnormalValue = calc::textToSingle("1e-40");
    return r;
}

// Some foreign results are pinned to known texts. Those without a fixed text, such as the
// subnormal ones, are compared with the run in the usual mode.
TEST(WriteNumber, ResultsDoNotDependOnTheCallersFloatingPointMode) {
    const Results usual = computeResults();
    Results foreign;
    inForeignFloatingPointMode([&] { foreign = computeResults(); });
    EXPECT_EQ(foreign.single, "1.23457e+006");
    EXPECT_EQ(foreign.doubled, "0.1000000000002");
    EXPECT_EQ(foreign.equation, "755*24.93+2.99671=18825.14710283");
    // 24.93 has no exact single; the nearest single is 24.93000030517578125.
    EXPECT_EQ(foreign.value, 24.93000030517578125f);
    EXPECT_EQ(foreign.subnormalValue, singleFromBits(0x000116C2));  // not flushed to zero
    EXPECT_EQ(foreign.subnormalSingle, usual.subnormalSingle);
    EXPECT_EQ(foreign.tinyEquation, usual.tinyEquation);
    EXPECT_EQ(foreign.single, usual.single);
    EXPECT_EQ(foreign.equation, usual.equation);
}

}  // namespace
