// The calculation's C interface for JavaScript (web/calc.js), exported from the WebAssembly
// module corvane_calc.wasm. It only moves texts and numbers across; every rule is calc's.
//
// Texts cross as UTF-8 bytes in the module's memory: the caller gets room for them from
// corvane_alloc, passes pointer and length, and gives the room back with corvane_free.
// Every text that comes back is a block from the module's allocator, a 32-bit length
// followed by the bytes, which the caller reads and then frees with corvane_free. No call
// keeps anything for the next one.
#include <calc/calc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// The C++ libraries' reports of a failure they cannot throw (an allocation beyond the
// memory the page grants): the module traps at once, without printf and the standard
// streams in it, and calc.js's caller sees the trap as an exception.
namespace std {
inline namespace __2 {
[[noreturn]] void __libcpp_verbose_abort(const char*, ...) { __builtin_trap(); }
}  // namespace __2
}  // namespace std
extern "C" [[noreturn]] void abort_message(const char*, ...) { __builtin_trap(); }

#define CORVANE_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

// A result block: the 32-bit length of the text, then the text (not NUL-terminated).
// Null when the module's memory cannot grow enough.
std::uint8_t* block(std::string_view text) {
    auto* result = static_cast<std::uint8_t*>(std::malloc(4 + text.size()));
    if (!result) return nullptr;
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(result, &size, 4);
    if (!text.empty()) std::memcpy(result + 4, text.data(), text.size());
    return result;
}

// The five results as one text: calc::resultLine, the command-line program's line.
std::uint8_t* resultBlock(const calc::BreakEvenResult& r) { return block(calc::resultLine(r)); }

std::string_view view(const char* text, std::size_t size) {
    return size == 0 ? std::string_view() : std::string_view(text, size);
}

// The schedule crosses in batches of rows, as columns, through this buffer: the page's
// JavaScript copies each batch out when it is told (corvane.schedule_rows), so the module's
// memory stays the same size however many rows there are.
constexpr std::size_t kBatchRows = 4096;
struct ScheduleBatch {
    std::int64_t lastMonth[kBatchRows];
    std::int64_t months[kBatchRows];
    float balance[kBatchRows];
    std::uint8_t phase[kBatchRows];  // calc::AccountPhase's codes
};
ScheduleBatch batch;

}  // namespace

// Provided by the JavaScript side: copies `count` rows out of the batch's columns.
extern "C" __attribute__((import_module("corvane"), import_name("schedule_rows"))) void
scheduleRows(const std::int64_t* lastMonth, const std::int64_t* months, const float* balance,
             const std::uint8_t* phase, std::size_t count);

// The project version the module was built from, which calc.js checks against its own, so
// that a stale copy of either file is refused rather than paired.
CORVANE_EXPORT("corvane_version") std::uint8_t* corvaneVersion() { return block(CORVANE_VERSION); }

// Provided by the JavaScript side: takes one row of a table as its line of text, as soon as it
// is found, so that a page can show the rows as they come.
extern "C" __attribute__((import_module("corvane"), import_name("table_row"))) void tableRow(
    const char* line, std::size_t size);

namespace {

void sendRow(const std::string& line) { tableRow(line.data(), line.size()); }

// A month count from JavaScript, where numbers are Doubles: cut toward zero and held within
// +-2^40 (longer horizons are all alike); a NaN counts as 0.
std::int64_t monthsOf(double months) {
    constexpr double kLongest = 1099511627776.0;  // 2^40
    if (!(months == months)) return 0;
    return static_cast<std::int64_t>(std::clamp(months, -kLongest, kLongest));
}

}  // namespace

CORVANE_EXPORT("corvane_alloc") void* corvaneAlloc(std::size_t size) {
    return std::malloc(size == 0 ? 1 : size);
}

CORVANE_EXPORT("corvane_free") void corvaneFree(void* memory) { std::free(memory); }

CORVANE_EXPORT("corvane_run_break_even")
std::uint8_t* corvaneRunBreakEven(const char* premium, std::size_t premiumSize, const char* years,
                                  std::size_t yearsSize, const char* payout, std::size_t payoutSize,
                                  const char* rate, std::size_t rateSize) {
    return resultBlock(calc::runBreakEven(view(premium, premiumSize), view(years, yearsSize),
                                          view(payout, payoutSize), view(rate, rateSize)));
}

// runSchedule: the account month by month (every month up to the schedule's limit), the
// rows to corvane.schedule_rows in batches, in order; the results come back as from
// corvane_run_break_even.
CORVANE_EXPORT("corvane_run_schedule")
std::uint8_t* corvaneRunSchedule(const char* premium, std::size_t premiumSize, const char* years,
                                 std::size_t yearsSize, const char* payout, std::size_t payoutSize,
                                 const char* rate, std::size_t rateSize) {
    std::size_t rows = 0;
    const auto flush = [&rows] {
        if (rows != 0)
            scheduleRows(batch.lastMonth, batch.months, batch.balance, batch.phase, rows);
        rows = 0;
    };
    const calc::BreakEvenResult result =
        calc::runSchedule(view(premium, premiumSize), view(years, yearsSize),
                          view(payout, payoutSize), view(rate, rateSize),
                          [&](const calc::AccountMonths& entry) {
                              batch.lastMonth[rows] = entry.lastMonth;
                              batch.months[rows] = entry.months;
                              batch.balance[rows] = entry.balance;
                              batch.phase[rows] = static_cast<std::uint8_t>(entry.phase);
                              if (++rows == kBatchRows) flush();
                          });
    flush();
    return resultBlock(result);
}

// The codes that cross as numbers, given once here for calc.js to read: a schedule's phases
// (calc::AccountPhase's values) and a chart column's phase bits.
constexpr int kChartPaymentBit = 1;
constexpr int kChartDrawdownBit = 2;
CORVANE_EXPORT("corvane_phase_payment") int corvanePhasePayment() {
    return static_cast<int>(calc::AccountPhase::payment);
}
CORVANE_EXPORT("corvane_phase_drawdown") int corvanePhaseDrawdown() {
    return static_cast<int>(calc::AccountPhase::drawdown);
}
CORVANE_EXPORT("corvane_chart_payment_bit") int corvaneChartPaymentBit() {
    return kChartPaymentBit;
}
CORVANE_EXPORT("corvane_chart_drawdown_bit") int corvaneChartDrawdownBit() {
    return kChartDrawdownBit;
}

// The chart's columns (calc::chartOfAccount) as one block: a header, then the columns' ranges
// as four arrays of Singles, then each column's phases as bits (kChartPaymentBit: a payment
// month shown, kChartDrawdownBit: a drawdown month). Null when the module's memory cannot
// grow enough.
struct ChartHeader {
    std::int64_t totalMonths;
    std::int64_t paymentMonths;
    float lastBalance;
    std::uint32_t columns;
};
static_assert(sizeof(ChartHeader) == 24);

CORVANE_EXPORT("corvane_chart_of_account")
std::uint8_t* corvaneChartOfAccount(const char* premium, std::size_t premiumSize, const char* years,
                                    std::size_t yearsSize, const char* payout,
                                    std::size_t payoutSize, const char* rate, std::size_t rateSize,
                                    int columns) {
    const calc::AccountChart chart =
        calc::chartOfAccount(view(premium, premiumSize), view(years, yearsSize),
                             view(payout, payoutSize), view(rate, rateSize), columns);
    const std::size_t n = chart.columns.size();
    auto* result = static_cast<std::uint8_t*>(std::malloc(sizeof(ChartHeader) + 17 * n));
    if (!result) return nullptr;
    const ChartHeader header{chart.totalMonths, chart.paymentMonths, chart.lastBalance,
                             static_cast<std::uint32_t>(n)};
    std::memcpy(result, &header, sizeof header);
    auto* ranges = reinterpret_cast<float*>(result + sizeof header);
    auto* phases = result + sizeof header + 16 * n;
    for (std::size_t i = 0; i < n; ++i) {
        const calc::ChartColumn& c = chart.columns[i];
        ranges[i] = c.payment.least;
        ranges[n + i] = c.payment.greatest;
        ranges[2 * n + i] = c.drawdown.least;
        ranges[3 * n + i] = c.drawdown.greatest;
        phases[i] = static_cast<std::uint8_t>((c.hasPayment ? kChartPaymentBit : 0) |
                                              (c.hasDrawdown ? kChartDrawdownBit : 0));
    }
    return result;
}

CORVANE_EXPORT("corvane_normalize_integer_input")
std::uint8_t* corvaneNormalizeIntegerInput(const char* text, std::size_t size) {
    return block(calc::normalizeIntegerInput(view(text, size)));
}

CORVANE_EXPORT("corvane_normalize_real_input")
std::uint8_t* corvaneNormalizeRealInput(const char* text, std::size_t size) {
    return block(calc::normalizeRealInput(view(text, size)));
}

// The schedule's CSV header (calc::kScheduleCsvHeader).
CORVANE_EXPORT("corvane_schedule_csv_header")
std::uint8_t* corvaneScheduleCsvHeader() { return block(calc::kScheduleCsvHeader); }

// The schedule's CSV rows (calc::appendScheduleCsvRow) of `count` rows given as columns, the
// phases as calc::AccountPhase's codes.
CORVANE_EXPORT("corvane_schedule_csv_rows")
std::uint8_t* corvaneScheduleCsvRows(const std::int64_t* lastMonth, const std::int64_t* months,
                                     const float* balance, const std::uint8_t* phase,
                                     std::size_t count) {
    std::string text;
    text.reserve(count * 24);
    for (std::size_t i = 0; i < count; ++i) {
        const auto rowPhase = phase[i] == static_cast<std::uint8_t>(calc::AccountPhase::payment)
                                  ? calc::AccountPhase::payment
                                  : calc::AccountPhase::drawdown;
        calc::appendScheduleCsvRow(text, calc::AccountMonths{lastMonth[i], months[i], rowPhase,
                                                             balance[i]});
    }
    return block(text);
}

// The Single texts of `count` values, each followed by a LF.
CORVANE_EXPORT("corvane_singles_to_text")
std::uint8_t* corvaneSinglesToText(const float* values, std::size_t count) {
    std::string text;
    text.reserve(count * 9);
    for (std::size_t i = 0; i < count; ++i)
        text.append(calc::singleToText(values[i])).append(1, '\n');
    return block(text);
}

// calc::horizonRateLine for calc::rateForHorizon and calc::internalRateOfReturn over `months`.
CORVANE_EXPORT("corvane_rate_for_horizon")
std::uint8_t* corvaneRateForHorizon(const char* premium, std::size_t premiumSize, const char* years,
                                    std::size_t yearsSize, const char* payout,
                                    std::size_t payoutSize, double months, const char* inflation,
                                    std::size_t inflationSize) {
    const std::string_view p = view(premium, premiumSize), y = view(years, yearsSize),
                           q = view(payout, payoutSize);
    const std::int64_t horizon = monthsOf(months);
    return block(calc::horizonRateLine(calc::rateForHorizon(p, y, q, horizon),
                                       calc::internalRateOfReturn(p, y, q, horizon),
                                       view(inflation, inflationSize)));
}

// calc::horizonTable: each row as calc::horizonRowLine goes to corvane.table_row as soon as
// it is found. `typed` is the typed horizon where `hasTyped` is not 0.
CORVANE_EXPORT("corvane_horizon_table")
void corvaneHorizonTable(const char* premium, std::size_t premiumSize, const char* years,
                         std::size_t yearsSize, const char* payout, std::size_t payoutSize,
                         int hasTyped, double typed, const char* age, std::size_t ageSize,
                         const char* inflation, std::size_t inflationSize) {
    const std::string_view y = view(years, yearsSize);
    std::optional<std::int64_t> typedMonths;
    if (hasTyped != 0) typedMonths = monthsOf(typed);
    calc::horizonTable(view(premium, premiumSize), y, view(payout, payoutSize), typedMonths,
                       [&](const calc::HorizonRow& row) {
                           sendRow(calc::horizonRowLine(row, y, view(age, ageSize),
                                                        view(inflation, inflationSize)));
                       });
}

// calc::rateTable: each row as calc::rateRowLine goes to corvane.table_row as soon as it is
// computed.
CORVANE_EXPORT("corvane_rate_table")
void corvaneRateTable(const char* premium, std::size_t premiumSize, const char* years,
                      std::size_t yearsSize, const char* payout, std::size_t payoutSize,
                      const char* rate, std::size_t rateSize) {
    calc::rateTable(view(premium, premiumSize), view(years, yearsSize), view(payout, payoutSize),
                    view(rate, rateSize),
                    [](const calc::RateRow& row) { sendRow(calc::rateRowLine(row)); });
}
