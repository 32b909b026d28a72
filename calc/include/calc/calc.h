// Corvane养老险计算器 — the calculation and the number texts.
//
// Everything here is plain C++17 with no state: each function reads only its arguments,
// never throws, never reads the locale, environment or files, and returns a new value.
// All texts are UTF-8.
//
// The results are exact to the bit on every machine, whatever floating-point mode the
// caller left behind: the functions that compute set the mode they need for their own work
// (round to nearest, no flush to zero) and restore the caller's before they return. The
// Extended arithmetic (64-bit significand) is the x87 unit's where there is one, and exact
// integer arithmetic with the same results elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// ---------------------------------------------------------------------------------------
// Reading numbers from text. Any text at all is accepted: the longest leading part that
// forms a number is read, the rest is ignored, and a text with no number reads as 0.
// Reading is linear in the length of the text.
// ---------------------------------------------------------------------------------------

// Folds full-width forms into ASCII, character by character (nothing inserted or removed):
// U+FF01..U+FF5D except U+FF04 -> U+0021..U+007D, U+FFE5 -> '$', U+FFE3 and U+FF5E -> '~',
// U+3000 -> ' ', U+2605 and U+2606 -> '*'. Everything else, invalid UTF-8 bytes included,
// is copied unchanged.
//   "１２．５" -> "12.5"      "\u3000１２" -> " 12"      "＄5" -> "＄5"
std::string foldFullWidth(std::string_view text);

// Reads a whole number without folding: white space (U+0009..U+000D, U+0020), at most one
// sign, decimal digits accumulated modulo 2^64, the sign applied modulo 2^64, the result
// taken as two's complement. Anything else ends the number; a second sign or a space after
// the sign gives 0.
//   "  12abc" -> 12      "-5" -> -5      "12.9" -> 12      "+-1" -> 0
//   "9223372036854775808" -> INT64_MIN   "１２" -> 0 (full-width digits are not digits here)
std::int64_t readInteger64(std::string_view text);

// textToInteger: foldFullWidth, then readInteger64 wrapped modulo 2^32.
//   "1000" -> 1000      "１２" -> 12      "3000000000" -> -1294967296      "1e3" -> 1
std::int32_t textToInteger(std::string_view text);

// Reads a real number without folding and rounds it to a Single: white space, an optional
// sign, a mantissa of digits with at most one '.', an optional exponent (e, E, d or D, an
// optional sign, at least one digit; exponents beyond 5200 count as 5201). The decimal
// value is rounded to the nearest Double, then that Double to the nearest Single (ties to
// even). Overflow gives an infinity of the text's sign, underflow a zero of its sign; the
// result is never a NaN. A text without a mantissa digit gives +0.
//   "24.93" -> 24.93000030517578125    "-0" -> -0.0f    "1d3" -> 1000    "1e" -> 1
//   "1e400" -> +inf                    "." -> +0        "0x10" -> 0
float readSingle(std::string_view text);

// textToSingle: foldFullWidth, then readSingle.
//   "１．５ｅ３" -> 1500      "12元" -> 12      "3.4028236e38" -> +inf
float textToSingle(std::string_view text);

// ---------------------------------------------------------------------------------------
// Writing numbers as text. ASCII only; '.' as the decimal point whatever the locale; no
// grouping; exponents as "e", a sign and three digits; infinities and NaNs as "1.#INF",
// "-1.#INF", "1.#QNAN", "-1.#QNAN", "-1.#IND", "1.#SNAN", "-1.#SNAN".
// ---------------------------------------------------------------------------------------

// Plain signed decimal.   0 -> "0"    -2147483648 -> "-2147483648"
std::string integerToText(std::int32_t value);

// Writes a binary64 value with `precision` significant digits (6 or 13): the exact decimal
// expansion is cut after 18 digits, rounded half up to 17, then half up to `precision`,
// then written in the fixed form when the decimal exponent X of the first digit satisfies
// -4 <= X < precision, otherwise in the exponent form; trailing zeros after the point go.
//   (1e7, 6) -> "1e+007"    (0.1 + 0.2, 13) -> "0.3"    (9999999999999.5, 13) -> "1e+013"
std::string formatSignificant(double value, int precision);

// The Single rule: the value is first rounded to six significant digits in Extended
// arithmetic (an exact 5 in the seventh digit rounds up), then written with six digits.
//   24.93f -> "24.93"    123456.5f -> "123457"    1234567.0f -> "1.23457e+006"
//   smallest subnormal -> "0"    any NaN -> "1.#QNAN"    -inf -> "-1.#INF"
std::string singleToText(float value);

// The Double rule: formatSignificant(value, 13).
//   18825.147102832794 -> "18825.14710283"    -2.5e-7 -> "-2.5e-007"
std::string doubleToText(double value);

// ---------------------------------------------------------------------------------------
// The rewrite of the window's input boxes. When a person leaves one of the four input
// boxes, the box replaces its text by the number it holds, so these are the only texts the
// calculation ever gets from the window. No full-width folding happens here.
// ---------------------------------------------------------------------------------------

// The premium and payment-years boxes: the leading whole number, read with readInteger64
// and clamped to the 32-bit range, by the Integer rule; zero or no number gives "".
//   "007" -> "7"    "3000000000" -> "2147483647"    "9223372036854775808" -> "-2147483648"
//   "10\r\n00" -> "10"    "-0" -> ""    "１２" -> ""
std::string normalizeIntegerInput(std::string_view text);

// The payout and rate boxes: the leading real number, read with readSingle, by the Single
// rule; zero or no number gives "".
//   "24.931234" -> "24.9312"    "1234567" -> "1.23457e+006"    "1e5" -> "100000"    "." -> ""
std::string normalizeRealInput(std::string_view text);

// ---------------------------------------------------------------------------------------
// The break-even calculation.
// ---------------------------------------------------------------------------------------

// The one message the user ever sees: not even in 100 years does the deposit run dry.
inline constexpr std::string_view kNoticeText = "100年也不能回本，歇歇吧！";

struct BreakEvenResult {
    std::string totalReceived;  // for 编辑框6: what the policy has paid by then (Single rule)
    std::string balance;        // for 编辑框7: what is left in the deposit (Single rule)
    std::string breakEvenTime;  // for 编辑框5: "62年11月", "19年", "100年"
    std::string checkEquation;  // for 编辑框8: "755*24.93+2.99671=18825.14710283"
    bool noticeDue = false;     // the hundred-year notice (kNoticeText) is to be shown
};

// The five results as one line, tab-separated (none of the texts holds a tab): total
// received, balance, break-even time, check equation, and the notice as "1" or "0". The
// command-line program writes it; the WebAssembly module hands it to the page.
//   {"18822.2", "2.99671", "62年11月", "755*24.93+2.99671=18825.14710283", false}
//     -> "18822.2\t2.99671\t62年11月\t755*24.93+2.99671=18825.14710283\t0"
std::string resultLine(const BreakEvenResult& result);

// Runs the deposit month by month on the four input texts (yearly premium and payment
// years read with textToInteger, monthly payout and yearly rate in percent read with
// textToSingle) and returns the four result texts. Pure: no state survives a call.
// Every payment year is paid, then the drawdown runs while the balance is above the payout.
// With fewer than 100 payment years it stops at the hundred-year horizon, and the notice is
// due there. From 100 payment years on no horizon stops it: where it ends by itself, its
// figures are the answer, with no notice, however many years were paid; where it never
// ends (the balance settles above the payout, swings between two values above it, or grows
// to infinity), the notice is due and the answer is the state after a hundred payment
// years, 1200 months. The month count is the Double sum of the months cut to 64 bits, its
// low 32 bits the count shown. Every input is valid, and the call returns at once: long
// stretches of months and years are taken at once where that provably gives what taking
// each one gives.
//   ("1000", "10", "24.93", "2.8") -> {"18822.2", "2.99671", "62年11月",
//                                      "755*24.93+2.99671=18825.14710283", false}
//   ("1000", "10", "0", "2.8")     -> {"0", "144994", "100年", "1200*0+144994=144994.328125", true}
//   ("1000", "120", "24.93", "")   -> {"119988", "13.239", "401年1月",
//                                      "4813*24.93+13.239=120001.3327866", false}
//   ("1000", "120", "24.93", "2.8") -> {"29916", "393611", "100年",
//                                       "1200*24.93+393611=423527.34375", true}
//   ("", "", "", "")               -> {"0", "0", "0年", "0*0+0=0", false}
BreakEvenResult runBreakEven(std::string_view premium, std::string_view years,
                             std::string_view payout, std::string_view rate);

// The account month by month, as the calculation runs it. The values are the phase's code
// where a schedule crosses as numbers (the WebAssembly module's schedule columns).
enum class AccountPhase : std::uint8_t {
    payment = 0,   // a payment year's month: the premium paid in at its start, then the month
    drawdown = 1,  // a month after the payment years, while the balance is above the payout
};

// One or more months of the account. Months count from 1, the first month of the first
// payment year; months of the payment phase come first (none for payment years of 0 or
// less), then the drawdown months.
struct AccountMonths {
    std::int64_t lastMonth;  // the last month this entry covers
    std::int64_t months;     // how many months it covers: 1, or a run taken at once
    AccountPhase phase;
    float balance;  // the balance at the end of lastMonth
};

// runBreakEven, telling `observer` about every month in order, each entry's lastMonth being
// the previous one's plus its months. Where the calculation takes a run of months at once
// (a steady creep of the balance, or a balance that repeats until the horizon), one entry
// covers the whole run: no more entries than the calculation takes steps. A drawdown that
// never ends is told up to the step that shows it never ends. The observer is called
// inside the calculation, while its floating-point mode is in force.
//   ("1000", "1", "75", "0") -> 12 payment entries (month 1: 925, month 12: 100), then
//                               {13, 1, drawdown, 25}
BreakEvenResult runBreakEven(std::string_view premium, std::string_view years,
                             std::string_view payout, std::string_view rate,
                             const std::function<void(const AccountMonths&)>& observer);

// ---------------------------------------------------------------------------------------
// The account month by month, for a schedule and a chart.
// ---------------------------------------------------------------------------------------

// Up to this many months a schedule tells every month on its own: 1,200,000 months, a
// hundred thousand years, which every input with fewer than 100,000 payment years stays
// within (or a drawdown just as long). Beyond it, a file of a row per month would pass
// tens of megabytes, and the calculation's runs are told as they are taken.
inline constexpr std::int64_t kScheduleEveryMonthLimit = 1200000;

// runBreakEven with the account month by month, as a schedule: the observer overload's
// entries, except that where they cover kScheduleEveryMonthLimit months or fewer in all,
// every entry covers one month (months = 1), with that month's exact balance, runs taken at
// once included. Beyond the limit the entries are the observer overload's. The same results
// as runBreakEven. The observer is called while the library's floating-point mode is in
// force.
//   ("1000", "10", "24.93", "2.8") -> 755 entries {1, 1, payment, 1000 × f − 24.93}, ...,
//                                     {300, 1, drawdown, 6985.29...}, ..., {755, 1, drawdown,
//                                     2.99671...}
//   ("1000", "1", "75", "0")       -> {1, 1, payment, 925}, ..., {13, 1, drawdown, 25}
//   ("0", "100001", "0", "0")      -> 1200012 months: the observer overload's few dozen
//                                     entries, the last {1200012, 1198800, payment, 0}
BreakEvenResult runSchedule(std::string_view premium, std::string_view years,
                            std::string_view payout, std::string_view rate,
                            const std::function<void(const AccountMonths&)>& observer);

// The schedule as CSV, as the command-line program writes it and the page downloads it: the
// header, then a row for each entry: its last month, its phase ("payment" or "drawdown"),
// its balance by the Single rule and how many months it covers.
inline constexpr std::string_view kScheduleCsvHeader = "month,phase,balance,months\n";

// Appends the row of `entry`, with its LF, to `csv`.
//   {13, 1, drawdown, 25.0f} -> "13,drawdown,25,1\n"
//   {25769804976, 25769769505, drawdown, +inf} -> "25769804976,drawdown,1.#INF,25769769505\n"
void appendScheduleCsvRow(std::string& csv, const AccountMonths& entry);

// The least and the greatest balance of some months.
struct BalanceRange {
    float least;
    float greatest;
};

// One pixel column of a chart of the account: the balances of the months it shows, by phase.
// A phase's range holds NaNs where the column shows no month of that phase with a balance
// that is a number.
struct ChartColumn {
    BalanceRange payment;
    BalanceRange drawdown;
    bool hasPayment;   // the column shows a month of the payment years
    bool hasDrawdown;  // ... of the drawdown
};

// The account drawn on an axis of `columns` pixel columns (1 to kMostChartColumns; fewer or
// more are taken as the nearest of them).
inline constexpr int kMostChartColumns = 16384;

struct AccountChart {
    std::int64_t totalMonths = 0;      // the schedule's last month: the axis runs from 0 to it
    std::int64_t paymentMonths = 0;    // months 1 to paymentMonths are payment months
    float lastBalance = 0.0f;          // the balance at the end of totalMonths
    std::vector<ChartColumn> columns;  // empty when the account has no month
};

// The chart of the account that runSchedule tells, on `columns` pixel columns. Month m
// (1 <= m <= totalMonths) spans [(m - 1) w / totalMonths, m w / totalMonths] of an axis w
// columns wide, and column x, [x, x + 1], shows every month whose span meets it, the
// months on either side of a boundary included; so neighbouring columns share the month
// that crosses (or touches) their boundary, and a curve drawn from the ranges is unbroken.
// Each column's ranges are the least and the greatest balance, exactly, of all its months of
// that phase, however many months that is: a month maps the balance monotonically, so
// within the payment years each month of the year moves one way from year to year, and in
// the drawdown each month (or, for a negative factor, every other month) does; the extremes
// of a stretch of months are then among its first and its last twelve months (two in the
// drawdown), which are stepped exactly, and the months between them are taken at once.
// Balances that are not numbers take no part in the ranges. Takes about as long as two runs
// of the calculation, and a little more for each column.
//   ("1000", "10", "24.93", "2.8"), 755 -> totalMonths 755, paymentMonths 120, column 299
//       shows months 299 to 301; its drawdown range holds month 300's 6985.29...
//   ("", "", "", ""), 300 -> totalMonths 0, no columns
AccountChart chartOfAccount(std::string_view premium, std::string_view years,
                            std::string_view payout, std::string_view rate, int columns);

// ---------------------------------------------------------------------------------------
// What the policy returns: the deposit rate at which it breaks even by a given month, and
// the break-even time at other rates.
//
// A month count T (a "horizon") counts from the first premium, as the calculation counts:
// payment years × 12 plus the drawdown months. The calculation breaks even within T months
// at a rate when, run on that rate's text, it ends without the notice and its month count
// (before the count shown is cut to 32 bits) is at most T.
//
// The break-even time rises (or stays) with the rate wherever every balance before the
// deposit runs dry is at or above zero: a higher rate then leaves every month a balance at
// least as high. So for a policy as sold (premiums well ahead of the payouts, rates that are
// not far below zero) the rates that break even by T are all the Singles up to one
// threshold, and that is the one found. Where a balance goes below zero (negative premiums
// or payouts, payouts ahead of the premiums, rates far below zero), a higher rate deepens
// the debt and the break-even time can fall as the rate rises: the rate found still breaks
// even by T and the next Single up still does not, but it is the highest such threshold
// among the rates the search ran; another may lie below it, and rates above it may break
// even again.
// ---------------------------------------------------------------------------------------

// The rates searched, in percent a year as the fourth box holds them: every Single from
// -1200 % to 1200 %. At -1200 % the monthly factor 1 + rate / 1200 is 0: the deposit keeps
// nothing of its balance from one month to the next; below it the factor is negative, the
// balance changes sign every month and its month no longer rises with the rate, so no rate
// below -1200 % is a deposit's rate. 1200 % doubles the deposit every month (4096-fold a
// year), far beyond any deposit, and keeps the range symmetric: it holds 2.3 × 10^9 Singles,
// which halving narrows down to one in 32 runs of the calculation.
inline constexpr float kLowestSearchedRate = -1200.0f;
inline constexpr float kHighestSearchedRate = 1200.0f;

struct HorizonRate {
    enum class Kind {
        threshold,  // `rate` breaks even by the horizon, the next Single up does not
        // Even kHighestSearchedRate breaks even by the horizon (`rate` is it): where the
        // break-even time rises with the rate, every rate does.
        everyRate,
        // Neither kLowestSearchedRate (`rate`) nor kHighestSearchedRate breaks even by the
        // horizon: where the break-even time rises with the rate, no rate does.
        noRate,
    };
    Kind kind = Kind::noRate;
    float rate = kLowestSearchedRate;  // percent a year
    // The month count at which the calculation at `rate` ends, at most the horizon; for
    // noRate, -1.
    std::int64_t months = -1;
};

// The rate at which the calculation on (premium, years, payout) breaks even within
// `horizonMonths` months, searched among the Singles from kLowestSearchedRate to
// kHighestSearchedRate with the calculation itself, month for month as runBreakEven counts.
// The texts are read as runBreakEven reads them. Every horizon is valid: below the payment
// years' months no rate breaks even; month counts beyond 2^40 are alike. A model of the
// deposit without its roundings puts the first rate tried close to the threshold, so that
// it takes few runs of the calculation, each stopped once it is past the horizon: of 2,000
// drawn inputs half took 6 or fewer, the two bounds' runs included, nine in ten 9 or fewer,
// the most 49 (halving alone would take 34). Rates that give the same monthly factor (below
// about 10^-13 % all give 1) share one run.
//   ("1000", "10", "24.93", 480) -> {threshold, 1.2264206f, 480}   (30 years after the last
//                                     premium; at 1.2264207 % it ends on month 481)
//   ("1000", "10", "24.93", 100) -> {noRate, -1200, -1}           (10 payment years: 120 months)
//   ("1000", "10", "1e6", 480)   -> {everyRate, 1200, 120}        (dry in the first month)
HorizonRate rateForHorizon(std::string_view premium, std::string_view years,
                           std::string_view payout, std::int64_t horizonMonths);

// rateForHorizon for several horizons of one input, sharing the runs of the calculation
// between them (every run goes up to the longest horizon, and serves every search). Calls
// `answered` with each horizon's index and answer, in the order given, as soon as it is
// found (inside the calculation, while its floating-point mode is in force); the answers are
// those rateForHorizon gives for each horizon alone whenever the break-even time rises with
// the rate (otherwise each still meets rateForHorizon's contract, but may be another
// threshold).
void ratesForHorizons(std::string_view premium, std::string_view years, std::string_view payout,
                      const std::vector<std::int64_t>& horizonMonths,
                      const std::function<void(std::size_t, const HorizonRate&)>& answered);

// The shortest text that reads back as the same Single with textToSingle ("%" not
// included): std::to_chars's, plain digits or an exponent "e-07". Where that reads back only
// directly, not through textToSingle's Double (among the Singles from -1200 to 1200 only
// +-7.038531e-26), the Double rule's form with 8 or 9 digits. Infinities as "1e39" and
// "-1e39"; a NaN, which no text reads as, as "nan".
//   1.2264206f -> "1.2264206"    -1200 -> "-1200"    0.1f -> "0.1"    1e-7f -> "1e-07"
std::string rateText(float rate);

// A percentage for people: the value rounded to two decimals (ties to even, on its exact
// binary value), then "%"; from 10^13 % on (and infinities and NaNs) as the Double rule
// writes it, then "%".
//   1.2264206 -> "1.23%"    0.125 -> "0.12%"    -0.001 -> "-0.00%"    1e300 -> "1e+300%"
std::string percentText(double percent);

// The rate a deposit at `ratePercent` (a nominal yearly rate, paid monthly) earns in a year,
// in percent: (f^12 - 1) × 100 with the calculation's monthly factor f = 1 + rate / 1200
// (rounded as the calculation rounds it), in Extended arithmetic.
//   2.8 -> 2.8362141851549825    -1200 -> -100    1200 -> 409500    0 -> 0
double effectiveYearlyPercent(float ratePercent);

// An effective yearly rate in real terms, in percent: ((1 + effective / 100) / (1 +
// inflation / 100) - 1) × 100, in Extended arithmetic.
//   (3, 2) -> 0.98039...    (2, 2) -> 0
double realYearlyPercent(double effectivePercent, float inflationPercent);

// The internal rate of return of the policy's cash flows over `horizonMonths`, as a
// spreadsheet's IRR computes it from a column of them: the premium paid at the start of each
// payment year (months 0, 12, ... up to the horizon), the payout received at the end of every
// month from 1 to the horizon, the monthly rate at which their present value is 0: of the
// two adjacent Doubles between which it changes sign, the one where it is nearer 0 (where it
// changes sign more than once, one such rate). Computed in Extended arithmetic (the same bits
// on every machine), in O(log horizon) steps for each rate tried.
// It is a little below the rate at which the calculation breaks even by the same month: the
// calculation counts the deposit dry once less than one payout is left, so the deposit needs
// a little more interest to reach that month than to reach zero.
struct InternalRate {
    bool found = false;             // a monthly rate in (-1, 1] makes the present value 0
    double monthly = 0.0;           // a month, as a fraction
    double nominalPercent = 0.0;    // monthly × 1200: comparable with the fourth box's rate
    double effectivePercent = 0.0;  // ((1 + monthly)^12 - 1) × 100
};
//   ("1000", "10", "24.93", 600) -> {true, 0.0018281587903446401, 2.1937905484135682,
//                                    2.2159838092319499}
//   ("1000", "10", "0", 600)     -> {false}   (nothing comes back)
InternalRate internalRateOfReturn(std::string_view premium, std::string_view years,
                                  std::string_view payout, std::int64_t horizonMonths);

// The answers for one horizon as one line, tab-separated (no field holds a tab): the
// command-line program's answer to --rate-for. The fields:
//   1. the rate: rateText, or "none" where no rate breaks even by the horizon, "all" where
//      every rate does;
//   2. to 5., only for a threshold: the rate for people, its effective yearly rate, that
//      rate in real terms where `inflation` (a text read as the rate is) is not 0 (percentText
//      each), and the break-even time at the rate as the window shows it;
//   6. the internal rate of return as a nominal yearly rate in percent, by the Double rule
//      (13 digits), or "none";
//   7. to 9., where there is one: the same for people, its effective yearly rate and that in
//      real terms where there is an inflation (percentText each).
// Fields that do not apply are empty.
//   rate and internal rate at ("1000", "10", "24.93") over 480 months, inflation "" ->
//       "1.2264206\t1.23%\t1.23%\t\t40年\t1.214899492293\t1.21%\t1.22%\t"
//   no rate, 100 months -> "none\t\t\t\t\t-642.6097803935\t-642.61%\t-99.99%\t"
std::string horizonRateLine(const HorizonRate& rate, const InternalRate& irr,
                            std::string_view inflation);

// ---------------------------------------------------------------------------------------
// The tables of what the policy returns.
// ---------------------------------------------------------------------------------------

// The horizons of the table of horizons: 5, 10, ... 60 years of payouts after the payment
// years, that is 12 × max(years, 0) + 60, + 120, ... + 720 months, and the horizon a person
// typed (a month count from the first premium, held within +-2^40), where there is one, in
// its place by size, marked (a row of its own only where it differs from all the others).
//   ("10", 612) -> 180, 240, ... 600, 612 (typed), 660, ... 840
struct TableHorizon {
    std::int64_t months;
    bool typed;
};
std::vector<TableHorizon> tableHorizons(std::string_view years,
                                        std::optional<std::int64_t> typedMonths);

// A row of the table of horizons.
struct HorizonRow {
    TableHorizon horizon;
    HorizonRate rate;
    InternalRate irr;
};

// The table of horizons: for each horizon of tableHorizons, in order, the rate
// (ratesForHorizons, sharing the runs) and the internal rate of return, each row handed to
// `row` as soon as it is found, so that a caller can show the rows as they come.
void horizonTable(std::string_view premium, std::string_view years, std::string_view payout,
                  std::optional<std::int64_t> typedMonths,
                  const std::function<void(const HorizonRow&)>& row);

// A row of the table of horizons as one line, tab-separated: the horizon in months from the
// first premium, the payout years after the payment years ("30年", or "30年6月"), the age at
// the horizon's end where `age` (the age at the first premium, a text read as the premium
// is) is not 0 ("85岁", or "85岁6个月"), else empty, "1" for the typed horizon or "0", then
// the fields of horizonRateLine.
//   ("1000", "10", "24.93") over 480 months, years "10", age "45" ->
//       "480\t30年\t85岁\t0\t1.2264206\t1.23%\t1.23%\t\t40年\t1.214899492293\t..."
std::string horizonRowLine(const HorizonRow& row, std::string_view years, std::string_view age,
                           std::string_view inflation);

// A row of the table of rates: what the window shows for one rate.
struct RateRow {
    float rate;              // percent a year
    bool typed;              // the rate typed in the fourth box
    BreakEvenResult result;  // runBreakEven on rateText(rate), which reads back as `rate`
};

// The table of rates: 1.00 % to 4.00 % in steps of 0.25 %, and the typed rate (the Single
// the text reads as) in its place by size, marked (a row of its own only where it differs
// from all the others); each row handed to `row` as soon as it is computed.
void rateTable(std::string_view premium, std::string_view years, std::string_view payout,
               std::string_view typedRate, const std::function<void(const RateRow&)>& row);

// A row of the table of rates as one line, tab-separated: rateText(rate), "1" for the typed
// rate or "0", then resultLine(result).
//   {2.8f, true, defaults} ->
//   "2.8\t1\t18822.2\t2.99671\t62年11月\t755*24.93+2.99671=18825.14710283\t0"
std::string rateRowLine(const RateRow& row);

}  // namespace calc
