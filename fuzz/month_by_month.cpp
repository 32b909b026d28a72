/*
 * Counts the deposit month by month, each arithmetic step going through extended() and each stored
 * balance narrowed to a Single by single(). On x86-64 with a 64-bit long double, extended() uses
 * the x87 unit; elsewhere it uses MPFR at 64 bits. countEveryMonth runs the payment years, then
 * the drawdown, charging every month against the budget. It gives up with finished false once the
 * budget is exceeded. When it finishes, receivedIn and one more extended() addition give the
 * totals.
 */
#include "month_by_month.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
#define CORVANE_FUZZ_X87 1
#else
#include <mpfr.h>
#endif

namespace fuzz {
namespace {

// Double(a op b) with the exact result rounded to Extended first.
enum class Op { add, sub, mul, div };

#if CORVANE_FUZZ_X87

// The x87 unit rounds to its 64-bit significand in the default mode of this platform.
double extended(double a, Op op, double b) {
    // Widening a Double to long double is exact, so the only roundings are the operation to 64
    // bits and the cast to Double.
    const long double x = a, y = b;
    switch (op) {
    case Op::add: return static_cast<double>(x + y);
    case Op::sub: return static_cast<double>(x - y);
    case Op::mul: return static_cast<double>(x * y);
    case Op::div: return static_cast<double>(x / y);
    }
    // Reached only for a value outside the four Op cases.
    return 0.0;
}

#else

// MPFR with 64 bits of precision; no operation on Doubles leaves the Extended exponent
// range. An invalid operation gives the default NaN of the x87 unit, negative and quiet.
double extended(double a, Op op, double b) {
    mpfr_t x, y;
    mpfr_init2(x, 64);
    mpfr_init2(y, 64);
    // Exact: a Double's 53-bit significand fits in 64 bits.
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    switch (op) {
    case Op::add: mpfr_add(x, x, y, MPFR_RNDN); break;
    case Op::sub: mpfr_sub(x, x, y, MPFR_RNDN); break;
    case Op::mul: mpfr_mul(x, x, y, MPFR_RNDN); break;
    case Op::div: mpfr_div(x, x, y, MPFR_RNDN); break;
    }
    double result;
    if (mpfr_nan_p(x) && !std::isnan(a) && !std::isnan(b)) {
        const std::uint64_t bits = 0xFFF8000000000000u;
        std::memcpy(&result, &bits, sizeof result);
    } else if (mpfr_nan_p(x)) {
        // A NaN operand passes through unchanged, the left one first.
        result = std::isnan(a) ? a : b;
    } else {
        result = mpfr_get_d(x, MPFR_RNDN);
    }
    mpfr_clear(x);
    mpfr_clear(y);
    return result;
}

#endif

float single(double value) { return static_cast<float>(value); }

}  // namespace

float receivedIn(std::int32_t months, float payout) {
    return single(extended(static_cast<double>(months), Op::mul, payout));
}

CountedRun countEveryMonth(std::int32_t premium, std::int32_t years, float payout, float rate,
                           std::int64_t budget) {
    // The monthly rate is rounded to a Single, but the factor 1 + rate stays a Double; rate 12
    // gives 0.01 and a factor near 1.01.
    const float monthlyRate = single(extended(rate, Op::div, 1200.0));
    const double factor = extended(static_cast<double>(monthlyRate), Op::add, 1.0);
    auto month = [&](float balance) {
        const double grown = extended(balance, Op::mul, factor);
        return single(extended(grown, Op::sub, payout));
    };
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    CountedRun run;
    std::int64_t counted = 0;
    float atMark = 0.0f;
    // The twelve months are charged before they run, so an over-budget year returns unfinished
    // with no partial year counted.
    for (std::int32_t year = 1; year <= years; ++year) {
        if ((counted += 12) > budget) return run;
        const float start = run.balance;
        run.balance = single(extended(run.balance, Op::add, static_cast<double>(premium)));
        for (int m = 0; m < 12; ++m) run.balance = month(run.balance);
        // atMark holds the balance after year 100 at the latest.
        if (year <= 100) atMark = run.balance;
        // memcmp compares bits, so +0 and -0 differ.
        if (same(run.balance, start)) {
            if (year < 100) atMark = run.balance;
            break;
        }
    }
    // For example, 20 years gives 960 months; from 100 years on this value is never used.
    const std::int64_t horizon = (100 - std::int64_t{years}) * 12;
    std::int64_t drawdown = 0;
    float oneBack = run.balance, twoBack = run.balance;
    // A NaN balance also ends the loop, since the comparison is false.
    while (run.balance > payout) {
        if (++counted > budget) return run;
        twoBack = oneBack;
        oneBack = run.balance;
        run.balance = month(run.balance);
        ++drawdown;
        if (years < 100 && drawdown == horizon) {
            run.notice = true;
            break;
        }
        // A two-month cycle would never end, so the balance returns to the one after a hundred
        // years.
        if (years >= 100 && drawdown >= 2 && same(run.balance, twoBack)) {
            run.notice = true;
            run.balance = atMark;
            break;
        }
    }
    run.finished = true;
    run.totalMonths = run.notice ? 1200 : std::int64_t{years} * 12 + drawdown;
    // The count the calculation forms: the Double sum cut to 64 bits, its low 32 bits.
    run.totalReceived = receivedIn(static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                       static_cast<std::uint64_t>(run.totalMonths) & 0xFFFFFFFFu)),
                                   payout);
    run.checkTotal = extended(run.totalReceived, Op::add, run.balance);
    return run;
}

}  // namespace fuzz
