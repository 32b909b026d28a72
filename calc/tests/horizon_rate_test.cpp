// What the policy returns: the rate that breaks even by a horizon, checked with the
// calculation itself (the rate's own run against the next Single's run), the internal rate of
// return against a spreadsheet's, the texts and the tables.
#include <calc/calc.h>

#include <gtest/gtest.h>

#include "float_bits.h"
#include "fragile_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Kind = calc::HorizonRate::Kind;

// The month count at which runBreakEven ends on these texts, before the count shown is cut to
// 32 bits, or nothing where the notice is due. The observer numbers the drawdown months after
// max(years, 0) payment years; the count is years × 12 plus the drawdown months.
std::optional<std::int64_t> monthsIfItEnds(const std::string& premium, const std::string& years,
                                           const std::string& payout, const std::string& rate) {
    std::int64_t lastDrawdownMonth = -1;
    const calc::BreakEvenResult r =
        calc::runBreakEven(premium, years, payout, rate, [&](const calc::AccountMonths& m) {
            if (m.phase == calc::AccountPhase::drawdown) lastDrawdownMonth = m.lastMonth;
        });
    if (r.noticeDue) return std::nullopt;
    const std::int64_t yearsRead = calc::textToInteger(years);
    const std::int64_t paid = std::max<std::int64_t>(yearsRead, 0) * 12;
    const std::int64_t drawdown = lastDrawdownMonth < 0 ? 0 : lastDrawdownMonth - paid;
    const std::int64_t months = yearsRead * 12 + drawdown;
    // The check equation starts with the count shown: the low 32 bits of the same count.
    EXPECT_EQ(r.checkEquation.substr(0, r.checkEquation.find('*')),
              std::to_string(static_cast<std::int32_t>(
                  static_cast<std::uint32_t>(static_cast<std::uint64_t>(months) & 0xFFFFFFFFu))));
    return months;
}

bool endsWithin(const std::string& premium, const std::string& years, const std::string& payout,
                const std::string& rate, std::int64_t horizon) {
    const auto months = monthsIfItEnds(premium, years, payout, rate);
    return months && *months <= horizon;
}

// The contract of rateForHorizon on one input, checked with runBreakEven on the rates' texts.
void expectContract(const std::string& premium, const std::string& years, const std::string& payout,
                    std::int64_t horizon, const calc::HorizonRate& r) {
    SCOPED_TRACE(premium + " " + years + " " + payout + " by " + std::to_string(horizon) +
                 ", rate bits " + float_bits::hex(float_bits::bitsOf(r.rate), 8));
    switch (r.kind) {
    case Kind::threshold: {
        const std::string text = calc::rateText(r.rate);
        EXPECT_EQ(monthsIfItEnds(premium, years, payout, text), r.months) << text;
        EXPECT_LE(r.months, horizon);
        const float up = std::nextafter(r.rate, INFINITY);
        EXPECT_FALSE(endsWithin(premium, years, payout, calc::rateText(up), horizon))
            << "the next Single up, " << calc::rateText(up) << ", ends within the horizon too";
        EXPECT_GE(r.rate, calc::kLowestSearchedRate);
        EXPECT_LT(r.rate, calc::kHighestSearchedRate);
        break;
    }
    case Kind::everyRate:
        EXPECT_EQ(r.rate, calc::kHighestSearchedRate);
        EXPECT_EQ(monthsIfItEnds(premium, years, payout, "1200"), r.months);
        EXPECT_LE(r.months, horizon);
        break;
    case Kind::noRate:
        EXPECT_EQ(r.rate, calc::kLowestSearchedRate);
        EXPECT_FALSE(endsWithin(premium, years, payout, "-1200", horizon));
        EXPECT_FALSE(endsWithin(premium, years, payout, "1200", horizon));
        break;
    }
}

// The figures of the worked example: drawing the payout for 30, 40 and 50 years after the
// last premium at the window's defaults, and the kinds of answer at their edges.
TEST(HorizonRate, WorkedRows) {
    const struct {
        const char* name;
        const char* premium;
        const char* years;
        const char* payout;
        std::int64_t horizon;
        Kind kind;
        const char* rate;
        std::int64_t months;
    } rows[] = {
        {"defaults, 30 years after the last premium", "1000", "10", "24.93", 480, Kind::threshold,
         "1.2264206", 480},
        {"defaults, 40 years", "1000", "10", "24.93", 600, Kind::threshold, "2.1994395", 600},
        {"defaults, 50 years", "1000", "10", "24.93", 720, Kind::threshold, "2.7028244", 720},
        {"defaults, the window's 62年11月 at 2.8", "1000", "10", "24.93", 755, Kind::threshold,
         "2.802315", 755},
        {"a month less, below 2.8", "1000", "10", "24.93", 754, Kind::threshold, "2.7996893", 754},
        {"a horizon within the payment years", "1000", "10", "24.93", 119, Kind::noRate, "-1200",
         -1},
        {"the payment years' months exactly", "1000", "10", "24.93", 120, Kind::threshold,
         "-163.76784", 120},
        {"a payout the deposit never holds", "1000", "10", "1e6", 480, Kind::everyRate, "1200",
         120},
        {"negative payment years, no payout drawn", "1000", "-5", "24.93", 0, Kind::everyRate,
         "1200", -60},
        {"a negative payout: never dry", "1000", "10", "-24.93", 480, Kind::noRate, "-1200", -1},
        // No payout: dry only once the balance has decayed to 0; at a factor above 1/2 the
        // smallest subnormal balance stays.
        {"no payout", "1000", "10", "0", 480, Kind::threshold, "-600", 268},
        {"a hundred and twenty payment years", "1000", "120", "24.93", 2160, Kind::threshold,
         "-1.8611158", 2160},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const calc::HorizonRate r =
            calc::rateForHorizon(row.premium, row.years, row.payout, row.horizon);
        EXPECT_EQ(r.kind, row.kind);
        EXPECT_EQ(calc::rateText(r.rate), row.rate);
        EXPECT_EQ(r.months, row.months);
        expectContract(row.premium, row.years, row.payout, row.horizon, r);
    }
    // The defaults' own rate, 2.8 %, ends on month 755: it breaks even by 755, not by 754.
    EXPECT_GE(calc::rateForHorizon("1000", "10", "24.93", 755).rate, 2.8f);
    EXPECT_LT(calc::rateForHorizon("1000", "10", "24.93", 754).rate, 2.8f);
}

struct Drawn {
    std::string premium, years, payout;
    std::int64_t horizon;
};

// A Single's text that reads back exactly.
std::string textOf(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Inputs of every kind: policies as sold (premiums well ahead of the payouts, where the
// break-even time rises with the rate), small ones with every sign, and the classes where
// the calculation's shortcuts are fragile (fragile_inputs.h): premiums that pay in on a tie,
// payouts of half an ulp and tiny ones, creeps towards a tie; payment years from -3 to 400.
// Horizons mostly around where the deposit runs dry, some anywhere.
Drawn draw(std::mt19937_64& rng) {
    using fragile::uniform;
    Drawn d;
    std::int64_t years = 0;
    switch (rng() % 6) {
    case 0: {
        const std::int64_t premium = uniform(rng, 100, 200000);
        years = uniform(rng, 1, 40);
        d.premium = std::to_string(premium);
        d.payout = textOf(static_cast<float>(static_cast<double>(premium) *
                                             fragile::logUniform(rng, 0.002, 0.08)));
        break;
    }
    case 1:
        years = uniform(rng, -3, 60);
        d.premium = std::to_string(uniform(rng, -5000, 5000));
        d.payout = textOf(static_cast<float>(uniform(rng, -500, 500)) / 4.0f);
        break;
    case 2:
        years = uniform(rng, 0, 12);
        d.premium = std::to_string(fragile::tiePremium(rng));
        d.payout = textOf(fragile::tiePayout(rng));
        break;
    case 3:
        years = uniform(rng, 0, 30);
        d.premium = std::to_string(uniform(rng, -3, 3));
        d.payout = textOf(fragile::tinyPayout(rng));
        break;
    case 4: {
        const fragile::TieCreep c = fragile::tieCreep(rng);
        years = uniform(rng, 1, 5);
        d.premium = std::to_string(c.premium);
        d.payout = textOf(c.payout);
        break;
    }
    default:
        years = uniform(rng, 100, 400);
        d.premium = std::to_string(uniform(rng, 1, 10000));
        d.payout = textOf(static_cast<float>(uniform(rng, 1, 2000)) / 8.0f);
        break;
    }
    d.years = std::to_string(years);
    const std::int64_t paid = std::max<std::int64_t>(years, 0) * 12;
    d.horizon = rng() % 5 == 0 ? uniform(rng, -100, 6000) : paid + uniform(rng, -12, 1300);
    return d;
}

void checkGeneratedInputs(std::uint64_t seed, int count) {
    std::mt19937_64 rng(seed);
    for (int i = 0; i < count; ++i) {
        const Drawn d = draw(rng);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", input " + std::to_string(i));
        expectContract(d.premium, d.years, d.payout, d.horizon,
                       calc::rateForHorizon(d.premium, d.years, d.payout, d.horizon));
        if (::testing::Test::HasFailure()) return;
    }
}

// The contract on generated inputs: the rate's own run ends within the horizon, the next
// Single's run does not (or the bounds decide it).
TEST(HorizonRate, MeetsItsContractOnGeneratedInputs) { checkGeneratedInputs(20261, 4000); }

TEST(HorizonRateSlow, MeetsItsContractOnManyMoreInputs) { checkGeneratedInputs(777, 200000); }

// Answering several horizons at once shares the runs, and gives each horizon the answer it gets
// alone wherever the break-even time rises with the rate: policies as sold, and the window's
// table of horizons at the defaults. The answers come in the order of the horizons.
TEST(HorizonRate, SharedRunsGiveEachHorizonItsOwnAnswer) {
    std::mt19937_64 rng(4242);
    for (int i = 0; i < 60; ++i) {
        const std::string premium = std::to_string(fragile::uniform(rng, 100, 100000));
        const std::int64_t years = i == 0 ? 10 : fragile::uniform(rng, 1, 40);
        const std::string payout =
            i == 0 ? "24.93"
                   : textOf(static_cast<float>(std::stod(premium) *
                                               fragile::logUniform(rng, 0.002, 0.08)));
        std::vector<std::int64_t> horizons;
        for (int k = 0; k < 8; ++k) horizons.push_back(years * 12 + fragile::uniform(rng, 0, 900));
        std::size_t next = 0;
        calc::ratesForHorizons(
            premium, std::to_string(years), payout, horizons,
            [&](std::size_t index, const calc::HorizonRate& shared) {
                ASSERT_EQ(index, next++);
                const calc::HorizonRate alone =
                    calc::rateForHorizon(premium, std::to_string(years), payout, horizons[index]);
                EXPECT_EQ(shared.kind, alone.kind);
                EXPECT_EQ(float_bits::bitsOf(shared.rate), float_bits::bitsOf(alone.rate))
                    << premium << " " << years << " " << payout << " by " << horizons[index];
                EXPECT_EQ(shared.months, alone.months);
            });
        EXPECT_EQ(next, horizons.size());
    }
}

// The internal rate of return against LibreOffice Calc's IRR over the same column of cash flows
// (made by make_irr_table.py, which says how). Calc stops its iteration once a step is below
// 1e-7, which leaves its rate up to about 1e-9 of itself off (at 1000, 10, 24.93 over 720
// months the present value, taken in exact fractions, is 1.3e-6 at Calc's rate and 3e-13 at
// this one).
TEST(InternalRate, AgreesWithASpreadsheet) {
    const struct {
        const char* premium;
        const char* years;
        const char* payout;
        std::int64_t horizon;
        double monthly;  // Calc's IRR
    } kSpreadsheetIrr[] = {
        {"1000", "10", "24.93", 480, 1.0124162434143800E-03},
        {"1000", "10", "24.93", 600, 1.8281587903244600E-03},
        {"1000", "10", "24.93", 720, 2.2497760384308800E-03},
        {"1000", "10", "10", 480, -3.3865562115728400E-03},
        {"5000", "20", "300", 540, 4.0765890920647100E-03},
        {"12000", "5", "200", 300, 0.0000000000000000E+00},
        {"1000", "1", "100", 12, 2.9228540769133600E-02},
        {"3000", "15", "150", 540, 4.0811370001193400E-03},
        {"100000", "3", "800", 600, 1.7960299215960000E-03},
        {"2000", "30", "50", 1000, -5.2743227680534600E-04},
    };
    for (const auto& row : kSpreadsheetIrr) {
        SCOPED_TRACE(std::string(row.premium) + " " + row.years + " " + row.payout + " over " +
                     std::to_string(row.horizon));
        const calc::InternalRate r =
            calc::internalRateOfReturn(row.premium, row.years, row.payout, row.horizon);
        ASSERT_TRUE(r.found);
        EXPECT_NEAR(r.monthly, row.monthly, 1e-14 + 1e-9 * std::fabs(row.monthly));
        EXPECT_EQ(r.nominalPercent, r.monthly * 1200.0);
        EXPECT_NEAR(r.effectivePercent, (std::pow(1.0 + r.monthly, 12.0) - 1.0) * 100.0,
                    1e-12 * (1.0 + std::fabs(r.effectivePercent)));
    }
}

// Where the cash flows' present value keeps one sign there is no rate; a horizon of 2^40
// months after two billion payment years takes a few hundred products, not a month each.
// The rate that breaks even by a horizon is a little above the internal rate of the same
// cash flows: the deposit is dry while one payout is still left.
TEST(InternalRate, NoRateLongHorizonsAndTheBreakEvenRateAbove) {
    EXPECT_FALSE(calc::internalRateOfReturn("1000", "10", "0", 600).found);
    EXPECT_FALSE(calc::internalRateOfReturn("0", "10", "24.93", 600).found);
    EXPECT_FALSE(calc::internalRateOfReturn("1000", "10", "24.93", -1).found);
    EXPECT_FALSE(calc::internalRateOfReturn("1000", "10", "1e39", 600).found);
    const calc::InternalRate far =
        calc::internalRateOfReturn("1", "2147483647", "0.001", std::int64_t{1} << 40);
    EXPECT_TRUE(far.found);
    EXPECT_GT(far.monthly, -1.0);
    // Payouts that add up to the premiums exactly: the rate 0 itself, whatever the first guess.
    calc::horizonTable("12000", "5", "200", std::nullopt, [](const calc::HorizonRow& row) {
        if (row.horizon.months == 300) {
            EXPECT_TRUE(row.irr.found);
            EXPECT_EQ(row.irr.monthly, 0.0);
        }
    });
    for (const std::int64_t horizon : {480, 600, 720, 840}) {
        const calc::HorizonRate rate = calc::rateForHorizon("1000", "10", "24.93", horizon);
        const calc::InternalRate irr = calc::internalRateOfReturn("1000", "10", "24.93", horizon);
        EXPECT_LT(irr.nominalPercent, rate.rate) << horizon;
        EXPECT_GT(irr.nominalPercent, rate.rate - 0.05) << horizon;
    }
}

// The rate's text is the shortest that reads back as the same Single through textToSingle
// (decimal to Double to Single): std::to_chars's for every Single from -1200 to 1200 but two
// (all 2.3 × 10^9 of them were tried once). People see two decimals and "%", the yearly
// rates beside it are the deposit's in effect and in real terms.
TEST(ReturnTexts, RatesPercentagesAndYearlyRates) {
    const struct {
        float rate;
        const char* text;
    } rates[] = {{7.038531e-26f, "7.0385307e-026"},  // "7.038531e-26" reads back only directly
                 {-7.038531e-26f, "-7.0385307e-026"},
                 {1.2264206f, "1.2264206"},
                 {-1200.0f, "-1200"},
                 {0.1f, "0.1"},
                 {1e-7f, "1e-07"},
                 {1.4e-45f, "1e-45"},
                 {-0.0f, "-0"},
                 {3.4028235e38f, "3.4028235e+38"},
                 {HUGE_VALF, "1e39"},
                 {-HUGE_VALF, "-1e39"}};
    for (const auto& row : rates) {
        EXPECT_EQ(calc::rateText(row.rate), row.text);
        EXPECT_EQ(float_bits::bitsOf(calc::textToSingle(row.text)), float_bits::bitsOf(row.rate));
    }
    std::mt19937_64 rng(99);
    for (int i = 0; i < 100000; ++i) {
        const float rate = float_bits::singleFromBits(static_cast<std::uint32_t>(rng()));
        if (!(std::fabs(rate) <= 1200.0f)) continue;
        ASSERT_EQ(float_bits::bitsOf(calc::textToSingle(calc::rateText(rate))),
                  float_bits::bitsOf(rate))
            << calc::rateText(rate);
    }

    const struct {
        double percent;
        const char* text;
    } percentages[] = {
        {1.2264206, "1.23%"},    {0.125, "0.12%"},         {0.375, "0.38%"},  // exact ties: to even
        {2.675, "2.67%"},  // just below 2.675 in binary
        {-0.001, "-0.00%"},      {409500.0, "409500.00%"}, {HUGE_VAL, "1.#INF%"},
        {-HUGE_VAL, "-1.#INF%"},
    };
    for (const auto& row : percentages) EXPECT_EQ(calc::percentText(row.percent), row.text);

    // (1 + rate / 1200)^12 - 1 with the calculation's factor for 2.8 %, 1.0023333332501351833.
    EXPECT_NEAR(calc::effectiveYearlyPercent(2.8f), 2.8362141851549825, 1e-13);
    EXPECT_EQ(calc::effectiveYearlyPercent(0.0f), 0.0);
    EXPECT_EQ(calc::effectiveYearlyPercent(-1200.0f), -100.0);
    EXPECT_EQ(calc::effectiveYearlyPercent(1200.0f), 409500.0);
    EXPECT_NEAR(calc::realYearlyPercent(3.0, 2.0f), (1.03 / 1.02 - 1.0) * 100.0, 1e-13);
    EXPECT_EQ(calc::realYearlyPercent(2.0, 2.0f), 0.0);
    EXPECT_EQ(calc::realYearlyPercent(3.0, -100.0f), HUGE_VAL);
}

TEST(ReturnTables, HorizonsOfTheTable) {
    auto months = [](const std::vector<calc::TableHorizon>& horizons) {
        std::vector<std::int64_t> m;
        for (const calc::TableHorizon& h : horizons) m.push_back(h.typed ? -h.months : h.months);
        return m;  // typed horizons negated, to be seen
    };
    const std::vector<std::int64_t> defaults = {180, 240, 300, 360, 420, 480,
                                                540, 600, 660, 720, 780, 840};
    EXPECT_EQ(months(calc::tableHorizons("10", std::nullopt)), defaults);
    std::vector<std::int64_t> typed = defaults;
    typed.insert(typed.begin() + 8, -612);
    EXPECT_EQ(months(calc::tableHorizons("10", 612)), typed);
    typed = defaults;
    typed[7] = -600;
    EXPECT_EQ(months(calc::tableHorizons("10", 600)), typed);
    const std::vector<calc::TableHorizon> none = calc::tableHorizons("-5", std::int64_t{1} << 62);
    EXPECT_EQ(none.front().months, 60);
    EXPECT_EQ(none.back().months, std::int64_t{1} << 40);
    EXPECT_TRUE(none.back().typed);
    EXPECT_EQ(calc::tableHorizons("", -7).front().months, -7);
}

// Every row of the table of rates is what the window shows for that rate's text; the typed
// rate takes its place among them, or marks the row of the same Single.
TEST(ReturnTables, RateRowsAreWhatTheWindowShows) {
    const struct {
        const char* typed;
        std::vector<std::string> rates;  // "*" marks the typed one
    } tables[] = {
        {"2.8",
         {"1", "1.25", "1.5", "1.75", "2", "2.25", "2.5", "2.75", "*2.8", "3", "3.25", "3.5",
          "3.75", "4"}},
        {"3.00",
         {"1", "1.25", "1.5", "1.75", "2", "2.25", "2.5", "2.75", "*3", "3.25", "3.5", "3.75",
          "4"}},
        {"",
         {"*0", "1", "1.25", "1.5", "1.75", "2", "2.25", "2.5", "2.75", "3", "3.25", "3.5", "3.75",
          "4"}},
        {"1e39",
         {"1", "1.25", "1.5", "1.75", "2", "2.25", "2.5", "2.75", "3", "3.25", "3.5", "3.75", "4",
          "*1e39"}},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.typed);
        std::vector<std::string> rates;
        calc::rateTable("1000", "10", "24.93", table.typed, [&](const calc::RateRow& row) {
            const std::string text = calc::rateText(row.rate);
            rates.push_back((row.typed ? "*" : "") + text);
            const calc::BreakEvenResult window = calc::runBreakEven("1000", "10", "24.93", text);
            EXPECT_EQ(calc::resultLine(row.result), calc::resultLine(window)) << text;
            // The typed row is what the window shows for the typed text itself.
            if (row.typed) {
                EXPECT_EQ(calc::resultLine(row.result),
                          calc::resultLine(calc::runBreakEven("1000", "10", "24.93", table.typed)));
            }
            EXPECT_EQ(calc::rateRowLine(row),
                      text + (row.typed ? "\t1\t" : "\t0\t") + calc::resultLine(window));
        });
        EXPECT_EQ(rates, table.rates);
    }
    calc::rateTable("1000", "10", "24.93", "2.8", [](const calc::RateRow& row) {
        if (row.typed) {
            EXPECT_EQ(calc::rateRowLine(row),
                      "2.8\t1\t18822.2\t2.99671\t62年11月\t755*24.93+2.99671=18825.14710283\t0");
        }
    });
}

// The table of horizons: each row the rate and internal rate of its horizon, in order, and as
// a line: the horizon, its years of payout, the age at its end, the mark, the rate's fields.
TEST(ReturnTables, HorizonRowsAndTheirLines) {
    std::vector<std::int64_t> seen;
    calc::horizonTable("1000", "10", "24.93", 612, [&](const calc::HorizonRow& row) {
        seen.push_back(row.horizon.months);
        const calc::HorizonRate alone =
            calc::rateForHorizon("1000", "10", "24.93", row.horizon.months);
        EXPECT_EQ(float_bits::bitsOf(row.rate.rate), float_bits::bitsOf(alone.rate));
        EXPECT_NEAR(row.irr.monthly,
                    calc::internalRateOfReturn("1000", "10", "24.93", row.horizon.months).monthly,
                    1e-18);
        if (row.horizon.months == 600) {
            EXPECT_EQ(calc::horizonRowLine(row, "10", "30", "2"),
                      "600\t40年\t80岁\t0\t2.1994395\t2.20%\t2.22%\t0.22%\t50年\t"
                      "2.193790548414\t2.19%\t2.22%\t0.21%");
        }
        if (row.horizon.months == 612) {
            EXPECT_EQ(calc::horizonRowLine(row, "10", "", ""),
                      "612\t41年\t\t1\t2.264803\t2.26%\t2.29%\t\t51年\t"
                      "2.259505161113\t2.26%\t2.28%\t");
        }
    });
    EXPECT_EQ(seen.size(), 13u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // No rate, every rate, and a typed horizon of months with an age.
    EXPECT_EQ(calc::horizonRateLine(calc::rateForHorizon("1000", "10", "24.93", 100),
                                    calc::internalRateOfReturn("1000", "10", "24.93", 100), ""),
              "none\t\t\t\t\t-642.6097803935\t-642.61%\t-99.99%\t");
    EXPECT_EQ(calc::horizonRateLine(calc::rateForHorizon("1000", "10", "1e6", 480),
                                    calc::internalRateOfReturn("1000", "10", "1e6", 480), "3"),
              "all\t\t\t\t\tnone\t\t\t");
    calc::horizonTable("1000", "10", "24.93", 245, [&](const calc::HorizonRow& row) {
        if (row.horizon.typed) {
            EXPECT_EQ(
                calc::horizonRowLine(row, "10", "45", "").rfind("245\t10年5月\t65岁5个月\t1\t", 0),
                0u);
        }
    });
}

}  // namespace
