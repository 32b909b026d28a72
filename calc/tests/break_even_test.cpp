// The break-even calculation from the four input texts to the four result texts.
#include <calc/calc.h>

#include <gtest/gtest.h>

#include "float_bits.h"
#include "counted_run.h"
#include "fragile_inputs.h"
#include "plain_month.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    const char* premium;
    const char* years;
    const char* payout;
    const char* rate;
    const char* totalReceived;
    const char* balance;
    const char* time;
    const char* equation;
    bool notice;
};

const Case kCases[] = {
    {"defaults", "1000", "10", "24.93", "2.8", "18822.2", "2.99671", "62年11月",
     "755*24.93+2.99671=18825.14710283", false},
    {"all empty", "", "", "", "", "0", "0", "0年", "0*0+0=0", false},
    {"no payment years", "1000", "0", "24.93", "2.8", "0", "0", "0年", "0*24.93+0=0", false},
    {"no payout reaches the horizon", "1000", "10", "0", "2.8", "0", "144994", "100年",
     "1200*0+144994=144994.328125", true},
    {"deposit outgrows the payout", "1000", "10", "24.93", "3.5", "29916", "9878.87", "100年",
     "1200*24.93+9878.87=39794.87011719", true},
    {"whole years only", "1000", "10", "50", "2.8", "11400", "21.9709", "19年",
     "228*50+21.9709=11421.97088623", false},
    {"below the payout after the payment year", "1000", "1", "100", "2.8", "1200", "-187.158",
     "1年", "12*100+-187.158=1012.84173584", false},
    {"one year and one month", "1000", "1", "75", "0", "975", "25", "1年1月", "13*75+25=1000",
     false},
    // Negative payment years: no payment phase, and a count of months below zero.
    {"negative months stay months", "0", "-1", "-1", "-4800", "10", "-2", "0年-10月", "-10*-1+-2=8",
     false},
    // A balance that swings between two values forever: only the horizon ends it.
    {"two-month swing", "0", "0", "-1", "-2400", "-1200", "0", "100年", "1200*-1+0=-1200", true},
    {"two-month swing, odd horizon", "0", "-1", "-1", "-2400", "-1200", "0", "100年",
     "1200*-1+0=-1200", true},
    // A balance that stops changing (here: grown to infinity) over two billion years.
    {"fixed point far from the horizon", "0", "-2147483648", "-1", "2.8", "-1200", "1.#INF",
     "100年", "1200*-1+1.#INF=1.#INF", true},
    // Infinite rate: the factor is infinite, 0 x inf is the invalid-operation NaN, which
    // ends the drawdown; the Single rule writes every NaN as 1.#QNAN, the Double rule shows
    // it as it is.
    {"NaN balance ends the drawdown", "0", "0", "-1", "1e39", "-1", "1.#QNAN", "0年1月",
     "1*-1+1.#QNAN=-1.#IND", false},
    // A hundred payment years or more: every year is paid, then the drawdown; where it ends
    // by itself its figures are the answer, whatever the number of years.
    {"hundred years, drawn down", "1000", "100", "100", "2.8", "120000", "-101564", "100年",
     "1200*100+-101564=18436.0703125", false},
    {"hundred years, no interest", "1000", "100", "50", "", "99950", "50", "166年7月",
     "1999*50+50=100000", false},
    {"below the payout after the last year", "1000", "101", "100", "2.8", "121200", "-104632",
     "101年", "1212*100+-104632=16568.3515625", false},
    {"three hundred years of drawdown", "1000", "120", "24.93", "", "119988", "13.239", "401年1月",
     "4813*24.93+13.239=120001.3327866", false},
    // The month count of two billion payment years, cut to its low 32 bits as Doubles are.
    {"more than a hundred years", "1000", "2147483647", "100", "2.8", "-1200", "-1.#INF",
     "0年-12月", "-12*100+-1.#INF=-1.#INF", false},
    // A drawdown that never ends: the state after a hundred payment years, as at the horizon.
    {"hundred years, balance left", "1000", "100", "1", "2.8", "1200", "551458", "100年",
     "1200*1+551458=552658.4375", true},
    {"hundred years, the deposit outgrows the payout", "1000", "100", "24.93", "2.8", "29916",
     "393611", "100年", "1200*24.93+393611=423527.34375", true},
    {"hundred and twenty years, the deposit outgrows the payout", "1000", "120", "24.93", "2.8",
     "29916", "393611", "100年", "1200*24.93+393611=423527.34375", true},
    // Every year of a NaN balance leaves it as it found it, bit for bit: the years end there
    // (taken one by one, two billion of them would take minutes).
    {"two billion years of a NaN balance", "0", "2147483647", "1", "1e39", "-12", "1.#QNAN",
     "0年-12月", "-12*1+1.#QNAN=-1.#IND", false},
    {"two billion years grown to infinity", "1000", "2147483647", "24.93", "2.8", "29916", "393611",
     "100年", "1200*24.93+393611=423527.34375", true},
    // Two billion years of a debt that grows by a tiny rate against a premium taken out: the
    // balance falls a long way but stays finite; a bound on its growth that forgot part of a
    // year's roundings would call it -1.#INF.
    {"two billion years of a slowly growing debt", "-4194304", "2147483647", "2659.56525",
     "5.36441803e-05", "-31914.8", "-7.03687e+013", "0年-12月",
     "-12*2659.57+-7.03687e+013=-7.036874420958e+013", false},
    // A premium of 1 a year at 2 %, and twelve payouts that take out a hair more than it and its
    // interest bring: after the first year the roundings of the months hold the balance at a
    // tiny debt, for two billion years. The premium works against that debt every year and
    // the debt does not grow.
    {"two billion years of a tiny debt held by the premium", "1", "2147483647", "0.0842388645", "2",
     "-1.01087", "-1.07379e-008", "0年-12月", "-12*0.0842389+-1.07379e-008=-1.010866414318", false},
    // Under a factor of -1.00083 a month the balance swings in sign every month; a premium of -1
    // and a payout of 201.18 nearly cancel over a year and leave a tiny debt that the roundings
    // hold for two billion years. The payout, drawn against the swinging balance every other
    // month, keeps it from growing.
    {"two billion years of a tiny swinging debt held by the payout", "-1", "2147483647",
     "201.183731", "-2401", "-2414.2", "-9.61084e-006", "0年-12月",
     "-12*201.184+-9.61084e-006=-2414.204843595", false},
    // Seven million years in which the premium and the twelve payouts nearly cancel, the
    // balance falling by about 50 a year. In year 7229484 the second month starts on -2^23,
    // and 32 further in each year after: its product by the factor 1 - 5 x 2^-53 lies below
    // 2^23 in the first of these years and above it in the next, where the coarser grid
    // rounds it up to where the month lands on a tie between two balances, which rounds
    // away from the year's step.
    {"seven million years of a product crossing a power of two", "365260734", "7240000", "30438398",
     "-6.66e-13", "2.64449e+015", "-3.43548e+008", "7240000年",
     "86880000*3.04384e+007+-3.43548e+008=2.64448779314e+015", false},
    {"full-width input", "１０００", "１０", "２４．９３", "２．８", "18822.2", "2.99671",
     "62年11月", "755*24.93+2.99671=18825.14710283", false},
};

TEST(BreakEven, WorkedCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const calc::BreakEvenResult r = calc::runBreakEven(c.premium, c.years, c.payout, c.rate);
        EXPECT_EQ(r.totalReceived, c.totalReceived);
        EXPECT_EQ(r.balance, c.balance);
        EXPECT_EQ(r.breakEvenTime, c.time);
        EXPECT_EQ(r.checkEquation, c.equation);
        EXPECT_EQ(r.noticeDue, c.notice);
    }
}

TEST(BreakEven, RepeatedRunsAreIndependent) {
    const auto first = calc::runBreakEven("1000", "10", "0", "2.8");
    calc::runBreakEven("7", "3", "1", "-5");
    const auto again = calc::runBreakEven("1000", "10", "0", "2.8");
    EXPECT_EQ(first.checkEquation, again.checkEquation);
    EXPECT_EQ(first.noticeDue, again.noticeDue);
}

using float_bits::bitsOf;

// The shortcuts (a repeating balance jumps to the horizon) give what counting every month
// gives: random inputs with horizons short enough to count, among them negative factors,
// negative payouts and negative payment years, where balances settle or swing, and the
// fragile classes (fragile_inputs.h): ties, short runs, factors far from 1.
TEST(BreakEven, AgreesWithCountingEveryMonth) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    const std::uint64_t seed = 20261211;
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> premiumDist(-2000, 5000), yearsDist(-300, 99);
    const float payouts[] = {-50.0f, -1.0f, -0.25f, 0.0f, 1.0f, 24.93f, 100.0f};
    const float rates[] = {-4800.0f, -2400.0f, -1800.0f, -1200.0f, -600.0f, -3.0f,
                           0.0f,     2.8f,     3.5f,     1200.0f,  2400.0f};
    for (int i = 0; i < 4000; ++i) {
        // Half the inputs from the fragile classes: ties, factors far from 1, tiny payouts.
        const bool fragileInput = rng() % 2 == 0;
        std::int32_t premium = premiumDist(rng);
        if (fragileInput && rng() % 3 == 0) premium = rng() % 2 ? fragile::tiePremium(rng) : 0;
        const std::int32_t years = yearsDist(rng);
        float payout = payouts[rng() % std::size(payouts)] *
                       (rng() % 2 ? 1.0f : 1.0f + static_cast<float>(rng() % 1000) / 997.0f);
        float rate = rates[rng() % std::size(rates)] *
                     (rng() % 2 ? 1.0f : 1.0f + static_cast<float>(rng() % 1000) / 991.0f);
        if (fragileInput) {
            payout = rng() % 3 == 0 ? fragile::tinyPayout(rng) : fragile::tiePayout(rng);
            const auto kind = rng() % 4;
            rate = kind == 0 ? fragile::farRate(rng)
                             : (kind == 1 ? fragile::swingTieRate(rng) : fragile::tieRate(rng));
            if (kind == 3) {
                // A creep that meets ties on an odd step, inside the premium's cell.
                const fragile::TieCreep creep = fragile::tieCreep(rng);
                premium = creep.premium;
                payout = creep.payout;
                rate = creep.rate;
            }
        }
        const std::string payoutText = calc::doubleToText(payout),
                          rateText = calc::doubleToText(rate);
        // Texts with 13 digits may not give back the same Single: simulate what is read.
        const float payoutRead = calc::textToSingle(payoutText),
                    rateRead = calc::textToSingle(rateText);
        const plain::Stepped expected = plain::stepEveryMonth(premium, years, payoutRead, rateRead);
        const auto r = calc::runBreakEven(std::to_string(premium), std::to_string(years),
                                          payoutText, rateText);
        const std::string inputs = "seed " + std::to_string(seed) + " case " + std::to_string(i) +
                                   ": " + std::to_string(premium) + ", " + std::to_string(years) +
                                   ", " + payoutText + ", " + rateText;
        ASSERT_EQ(r.balance, calc::singleToText(expected.balance))
            << inputs << " balance bits " << bitsOf(expected.balance);
        ASSERT_EQ(r.checkEquation, equationOf(expected, payoutRead)) << inputs;
        ASSERT_EQ(r.noticeDue, expected.notice) << inputs;
    }
}

// Rates near zero and near -2400 % make the balance creep by a few units in its last place
// a month; the shortcut that takes such runs at once must land where counting lands. Long
// horizons (negative payment years) give the creep room to run.
TEST(BreakEven, CreepingBalancesAgreeWithCountingEveryMonth) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    const std::uint64_t seed = 7;
    std::mt19937_64 rng(seed);
    const char* rates[] = {"0",       "0.0001", "-0.0001",  "0.0000715", "-0.0000715",
                           "0.00003", "0.001",  "-2399.99", "-2400.01",  "1e-10"};
    const char* payouts[] = {"-1", "-0.001", "-1e-30", "-3.5", "-24.93", "-0.3"};
    std::uniform_int_distribution<int> yearsDist(-20000, -1);
    for (int i = 0; i < 40; ++i) {
        const std::int32_t years = yearsDist(rng);
        const char* rate = rates[rng() % std::size(rates)];
        const char* payout = payouts[rng() % std::size(payouts)];
        const plain::Stepped expected =
            plain::stepEveryMonth(0, years, calc::textToSingle(payout), calc::textToSingle(rate));
        const auto r = calc::runBreakEven("0", std::to_string(years), payout, rate);
        const std::string inputs = "seed " + std::to_string(seed) + " case " + std::to_string(i) +
                                   ": 0, " + std::to_string(years) + ", " + payout + ", " + rate;
        ASSERT_EQ(r.balance, calc::singleToText(expected.balance))
            << inputs << " balance bits " << bitsOf(expected.balance);
        ASSERT_EQ(r.checkEquation, equationOf(expected, calc::textToSingle(payout))) << inputs;
        ASSERT_EQ(r.noticeDue, expected.notice) << inputs;
    }
}

// Every month's balance, counted one by one, with the number of payment months.
// The months the observer is told about: in order, without gaps, in the right phase, each
// entry's balance the one that counting every month gives at its last month, and a run
// taken at once reported as one entry. Also the same results as without an observer.
TEST(BreakEven, ObserverSeesEveryMonth) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    struct Row {
        const char* name;
        std::int32_t premium, years;
        const char* payout;
        const char* rate;
        std::int64_t mostEntries;  // below the months where the calculation skips some
    };
    const Row rows[] = {
        {"defaults", 1000, 10, "24.93", "2.8", 755},
        {"no payment years", 1000, 0, "24.93", "2.8", 0},
        {"hundred years, balance left", 1000, 100, "1", "2.8", 1300},
        {"more than a hundred years", 1000, 400, "100", "2.8", 4800},
        // 1200 months: two counted, then the swing to the horizon as one entry.
        {"two-month swing jumps to the horizon", 0, 0, "-1", "-2400", 3},
        // 241200 months: the balance grows to infinity in about 38000, then stays there.
        {"fixed point far from the horizon", 0, -20000, "-1", "2.8", 40000},
        {"creep near a zero rate", 0, -20000, "-0.001", "0.0001", 1000},
        // A factor of 1.5, the edge of the whole-number months' range, from three ulps of
        // 1: every month until growth runs the balance to infinity.
        {"factor 1.5 from a few ulps", 0, -1, "-3", "600", 10},
        // Payment years taken in whole numbers under a factor near -1: their months are told
        // one by one, each with its sign.
        {"whole-number years under a swing", 1000, 10, "24.93", "-2399", 130},
        // A factor of 3 on a negative balance between the payout and the fixed point -p/2:
        // the balance falls below the payout in two months, it does not grow.
        {"a negative balance above the payout under a factor of 3", -1000, 1, "-1999.999", "2400",
         20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const plain::EveryMonth every =
            plain::everyMonth(row.premium, row.years, calc::textToSingle(row.payout),
                              calc::textToSingle(row.rate));
        std::int64_t month = 0, entries = 0;
        const auto premium = std::to_string(row.premium), years = std::to_string(row.years);
        const calc::BreakEvenResult r = calc::runBreakEven(
            premium, years, row.payout, row.rate, [&](const calc::AccountMonths& e) {
                ++entries;
                ASSERT_GE(e.months, 1);
                ASSERT_EQ(e.lastMonth, month + e.months);
                month = e.lastMonth;
                ASSERT_LE(month, static_cast<std::int64_t>(every.balances.size()));
                EXPECT_EQ(e.phase, month <= every.paymentMonths ? calc::AccountPhase::payment
                                                                : calc::AccountPhase::drawdown)
                    << "month " << month;
                ASSERT_EQ(bitsOf(e.balance),
                          bitsOf(every.balances[static_cast<std::size_t>(month - 1)]))
                    << "month " << month;
            });
        // A drawdown that never ends is told up to the step that shows it; the reference
        // counts on to the month that repeats.
        if (row.years >= 100 && r.noticeDue) {
            EXPECT_GE(month, every.paymentMonths);
        } else {
            EXPECT_EQ(month, static_cast<std::int64_t>(every.balances.size()));
        }
        EXPECT_LE(entries, row.mostEntries);
        const calc::BreakEvenResult plain =
            calc::runBreakEven(premium, years, row.payout, row.rate);
        EXPECT_EQ(r.checkEquation, plain.checkEquation);
        EXPECT_EQ(r.breakEvenTime, plain.breakEvenTime);
        EXPECT_EQ(r.noticeDue, plain.noticeDue);
    }
}

// The rewrite of the window's input boxes, with the rows where it differs from reading the
// text straight: clamping instead of wrapping, six digits, no folding, zero as "".
TEST(InputRewrite, DiffersFromReadingStraight) {
    struct Row {
        const char* text;
        const char* asInteger;
        const char* asReal;
    };
    const Row rows[] = {
        {"1000", "1000", "1000"},
        {"3000000000", "2147483647", "3e+009"},
        {"-3000000000", "-2147483648", "-3e+009"},
        {"9223372036854775808", "-2147483648", "9.22337e+018"},
        {"24.931234", "24", "24.9312"},
        {"１２", "", ""},
        {"-0", "", ""},
        {"10\r\n00", "10", "10"},
        {"1e5", "1", "100000"},
        {"1.2.3", "1", "1.2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(calc::normalizeIntegerInput(row.text), row.asInteger);
        EXPECT_EQ(calc::normalizeRealInput(row.text), row.asReal);
    }
}

// Drawdowns that once took millions of months one by one, against counting every month:
// a climb by ties (no interest, a payout of a whole number and a half of ulps, each month
// rounding to the even neighbour), a climb through the subnormals (a grid with the ulp of
// the lowest normal binade) and on, and a balance that swings in sign under a factor near
// -1. Horizons end inside such a stretch or beyond it.
TEST(BreakEven, LongDrawdownsAgreeWithCountingEveryMonth) {
    if (!plain::kExact) GTEST_SKIP() << plain::kNotExactHere;
    const CountedCase cases[] = {
        {"ties of 1.5 ulps up, horizon inside the binade", "0", "-500000", "-24", "0"},
        {"ties of 2.5 ulps up, past the binade to a fixed point", "0", "-800000", "-40", "0"},
        {"ties of 1.5 ulps down towards the payout", "134217728", "1", "12", "0"},
        {"one subnormal a month, still subnormal at the horizon", "0", "-249900", "-1e-45", "0"},
        {"one subnormal a month, on into the normal range", "0", "-700000", "-1e-45", "0"},
        {"seven subnormals a month with a little interest", "0", "-200000", "-1e-44", "1e-20"},
        {"a swing in sign under a factor near -1", "0", "-100000", "-24.93", "-2399.999"},
        // A factor of 1 - 2^-32 takes m 2^-32 ulps, the payout gives back half an ulp and
        // 3 2^22 2^-32 ulps: the climb by one ulp a month (an odd step) meets ties around the
        // magnitude 3 2^22 and stops on the first even one.
        {"a climb by one ulp a month that stops on a tie", "12582312", "1", "-0.502929688",
         "-2.7939677238464355e-07"},
        // Steps of 57344.5 ulps of 1, then of 28672.25 ulps of 2: whole-number months that
        // fall onto 2^25, whose neighbour below lies on the finer grid.
        {"a decline onto the lowest magnitude of a cell", "67108863", "1", "57344.5",
         "2.13162821e-12"},
        // 1 x (1 + 3 2^-24) is a Single midpoint; less a payout of 2^-53 (1 + 2^-20), the
        // Extended rounding makes a Double tie, which goes up to the midpoint, and the Single
        // tie goes up to the even 1 + 2^-22: one rounding to Double would go down.
        // A factor of 1 + 2^-25 and a payout of -2^-51: the growing months taken at once in
        // whole numbers run up to 2^(j+1), where the grid doubles.
        {"growing months taken at once up to the top of a cell", "-1354", "-120",
         "-4.440892098501e-016", "3.576278686523e-005"},
        {"a payout of half a Double ulp and a little from a Single midpoint", "1", "1",
         "1.11022408e-16", "0.00021457672119140625"},
    };
    expectEachSameAsCounting(cases);
}

}  // namespace
