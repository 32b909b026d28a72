/*
 * Command-line front end that reads lines of four tab-separated fields from files or standard
 * input and answers each through the calc library, either as a break-even line, a month-by-month
 * CSV schedule, a rate for a horizon, or a horizon or rate table. runCli reads the arguments into
 * a CommandLine with readOption and readValue, checks with checkCombination that the options go
 * together, and then hands each input to answerInputs. answerInputs opens named files through
 * InputFile, so that a failure can be reported by its errno text, and answerInput picks the mode.
 * answerEachLine splits each line with splitLine and calls the chosen answer, while nextLine
 * flushes the output before it may block. The exit status is 0 when everything was answered, 1
 * when a line, a file or the output failed, and 2 for a command-line mistake.
 */
#include "cli.h"

#include <calc/calc.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <system_error>

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION is set by the build"
#endif

namespace corvane::cli {
namespace {

constexpr std::string_view kProgram = "corvane-calc-cli";
// Stands in messages for the input named "-".
constexpr std::string_view kStandardInput = "(standard input)";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// to_chars ignores the locale, so line numbers never get grouping separators. 24 characters hold
// any int64, whose longest form is 20 characters including the sign.
std::string decimal(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

// Reads the next line into `line`, without its LF; a byte-order mark that starts the input
// (spreadsheets write one) is dropped. Before it waits for more input it hands on what has
// been answered, so that a program feeding lines one by one gets each answer at once.
bool nextLine(std::istream& in, std::ostream& out, std::string& line, std::int64_t lineNumber) {
    // in_avail() at or below zero means no read-ahead bytes are buffered, so getline may block.
    // While bytes are already buffered, answers stay buffered too, which keeps batch input fast.
    if (in.rdbuf()->in_avail() <= 0) out.flush();
    if (!std::getline(in, line)) return false;
    if (lineNumber == 1 &&
        std::string_view(line).substr(0, kByteOrderMark.size()) == kByteOrderMark)
        line.erase(0, kByteOrderMark.size());
    return true;
}

// `count` comes from splitLine, which counts every tab-separated piece, including any beyond the
// expected four.
void reportFieldCount(std::ostream& err, std::string_view inputName, std::int64_t lineNumber,
                      std::size_t count) {
    err << kProgram << ": " << inputName << ":" << decimal(lineNumber)
        << ": expected 4 tab-separated fields (premium, payment years, payout, rate), found "
        << decimal(static_cast<std::int64_t>(count)) << "\n";
}

// Premium and years go through the integer rewrite and payout and rate through the real one; with
// Rewrite::none the text passes through unchanged.
std::string rewritten(std::string_view text, bool wholeNumber, Rewrite rewrite) {
    if (rewrite == Rewrite::none) return std::string(text);
    return wholeNumber ? calc::normalizeIntegerInput(text) : calc::normalizeRealInput(text);
}

// Fields 0 and 1 are rewritten as whole numbers, and 2 and 3 as reals.
calc::BreakEvenResult calculate(const Fields& f, Rewrite rewrite) {
    return calc::runBreakEven(rewritten(f[0], true, rewrite), rewritten(f[1], true, rewrite),
                              rewritten(f[2], false, rewrite), rewritten(f[3], false, rewrite));
}

// Same rewriting as calculate, but the observer is called for each account entry as the schedule
// is worked out.
calc::BreakEvenResult schedule(const Fields& f, Rewrite rewrite,
                               const std::function<void(const calc::AccountMonths&)>& observer) {
    return calc::runSchedule(rewritten(f[0], true, rewrite), rewritten(f[1], true, rewrite),
                             rewritten(f[2], false, rewrite), rewritten(f[3], false, rewrite),
                             observer);
}

// A file read through the C library, which leaves the reason for a failure in errno, so
// that it can be named as other command-line tools name it ("No such file or directory",
// "Is a directory", "Permission denied"). The program never sets a locale, so strerror
// gives the C locale's English texts whatever the environment asks for.
class InputFile : public std::streambuf {
public:
    // Opens `name` to read; if that fails, error() says why.
    explicit InputFile(const std::string& name) {
        // errno is cleared so that a value left over from earlier calls is not taken as the
        // reason; EINVAL covers a failure that sets no errno.
        errno = 0;
        m_file = std::fopen(name.c_str(), "rb");
        if (m_file) return;
        m_error = errno != 0 ? errno : EINVAL;
        // Windows refuses to open a directory ("Permission denied"); POSIX systems open
        // it and fail at the first read with EISDIR. Either way it is a directory.
        std::error_code ignored;
        // The error_code overload does not throw; if the directory check itself fails, the errno
        // from fopen stands.
        if (std::filesystem::is_directory(name, ignored)) m_error = EISDIR;
    }
    ~InputFile() override {
        if (m_file) std::fclose(m_file);
    }
    // Copying is deleted because two copies would close the same FILE twice.
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The errno of the failed opening or of the last failed read; 0 if none failed.
    int error() const { return m_error; }

protected:
    // Once an error is recorded the buffer reports end of input for good. Zero bytes read means
    // either end of file or a read error, and ferror tells them apart, with EIO as the fallback
    // reason. setg exposes the bytes read, and the first one is returned without being consumed.
    int_type underflow() override {
        if (!m_file || m_error != 0) return traits_type::eof();
        errno = 0;
        const std::size_t got = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
        if (got == 0) {
            if (std::ferror(m_file)) m_error = errno != 0 ? errno : EIO;
            return traits_type::eof();
        }
        setg(m_buffer, m_buffer, m_buffer + got);
        return traits_type::to_int_type(m_buffer[0]);
    }

private:
    std::FILE* m_file = nullptr;
    int m_error = 0;
    // The 64 KiB buffer lives inside the object, so each InputFile is that large wherever it is
    // declared.
    char m_buffer[64 * 1024];
};

// strerror gives the system's text for the errno, matching what other tools print.
void reportFileError(std::ostream& err, std::string_view name, int error) {
    // Strings like "No such file or directory" come from strerror for the stored errno.
    err << kProgram << ": " << name << ": " << std::strerror(error) << "\n";
}

// The command line, read.
struct CommandLine {
    // Every mode option is kept, not just the last, so checkCombination can name two that clash,
    // even the same one given twice.
    std::vector<std::string> modes;  // --schedule, --rate-for, --horizon-table, --rate-table
    ReturnsOptions returns;
    std::vector<std::string> tableOnly;  // --horizon and --age, which only the table takes
    // Set whenever --inflation appears, even with a value of 0, so the combination check still
    // applies.
    bool inflation = false;
    Rewrite rewrite = Rewrite::likeTheWindow;
    // "-" stands for standard input; runCli adds it when no input is named.
    std::vector<std::string> inputs;
};

// Month counts up to 2^40: all longer horizons are alike (calc::rateForHorizon).
constexpr std::int64_t kLongestMonths = std::int64_t{1} << 40;

// A whole number of plain decimal digits from 0 to `largest`.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t largest) {
    // A leading sign is refused here, since from_chars would accept '-'. More than 19 characters
    // cannot fit an int64. Leading zeros are accepted: "007" gives 7.
    if (text.empty() || text.size() > 19 || text[0] < '0' || text[0] > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports out-of-range 19-digit texts through ec. A trailing non-digit leaves ptr
    // short of the end. For example, "1099511627777" passes both checks but exceeds
    // kLongestMonths, so it is refused.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value > largest)
        return std::nullopt;
    return value;
}

// A decimal number as a person writes one: a sign, digits with at most one point, an exponent.
bool isNumber(std::string_view text) {
    // For example, "-.5e3" passes: the sign, no digits, the point, one digit, then the exponent
    // with one digit. "." fails (no digits), as do "1e" and "1e+". No whitespace, inf or nan is
    // accepted.
    std::size_t i = 0;
    auto digitsFrom = [&] {
        std::size_t n = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++n;
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = digitsFrom();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += digitsFrom();
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digitsFrom() == 0) return false;
    }
    return i == text.size();
}

int commandLineMistake(std::ostream& err, std::string_view message) {
    err << kProgram << ": " << message << "\nTry " << kProgram << " --help\n";
    // 2 is the exit status for every command-line mistake.
    return 2;
}

// Reads the value of an option of what the policy returns (`--name VALUE` or `--name=VALUE`)
// into `c`; returns a message where it is missing or wrong.
std::optional<std::string> readValue(const std::vector<std::string>& args, std::size_t& i,
                                     const std::string& name, CommandLine& c) {
    std::string value;
    // A longer argument can only be the `--name=VALUE` form, because valueOption matched nothing
    // else, so the substring skips the '='. "--age=" gives an empty value, which the checks below
    // refuse.
    if (args[i].size() > name.size()) {
        value = args[i].substr(name.size() + 1);
    } else if (i + 1 < args.size()) {
        // The next argument is taken even if it starts with '-', so "--inflation -1" works.
        // Advancing i makes runCli skip it.
        value = args[++i];
    } else {
        return name + " needs a value";
    }
    if (name == "--age") {
        // The age is stored as the text given, once it is known to fit an int32.
        if (!wholeNumber(value, INT32_MAX))
            return "--age: not a whole number of years from 0 to 2147483647: " + value;
        c.returns.age = value;
    } else if (name == "--inflation") {
        if (!isNumber(value)) return "--inflation: not a number: " + value;
        c.returns.inflation = value;
    } else {
        // Only --rate-for and --horizon get here. --rate-for sets the months, --horizon sets the
        // optional typed horizon, and a repeated option overwrites the earlier value.
        const auto months = wholeNumber(value, kLongestMonths);
        if (!months) return name + ": not a month count from 0 to 1099511627776: " + value;
        (name == "--rate-for" ? c.returns.months : c.returns.typedHorizon.emplace()) = *months;
    }
    return std::nullopt;
}

// The name of an option that takes a value, whether written `--name VALUE` or `--name=VALUE`;
// "" for any other argument.
std::string valueOption(std::string_view arg) {
    // An exact match, or the name followed by '=', so "--horizon-table" is not taken for
    // "--horizon", since the character after the name is '-'.
    for (const char* name : {"--rate-for", "--horizon", "--age", "--inflation"}) {
        const std::string_view n(name);
        if (arg == n ||
            (arg.size() > n.size() && arg.substr(0, n.size()) == n && arg[n.size()] == '='))
            return std::string(n);
    }
    return "";
}

// Reads one option into `c`; returns a message where it is wrong.
std::optional<std::string> readOption(const std::vector<std::string>& args, std::size_t& i,
                                      CommandLine& c) {
    const std::string& arg = args[i];
    if (arg == "--no-rewrite") {
        c.rewrite = Rewrite::none;
        return std::nullopt;
    }
    if (arg == "--schedule" || arg == "--horizon-table" || arg == "--rate-table") {
        c.modes.push_back(arg);
        return std::nullopt;
    }
    const std::string name = valueOption(arg);
    // Any other argument that begins with '-', such as "-x", is refused here.
    if (name.empty()) return "unknown option " + arg;
    // --rate-for both takes a value and counts as a mode, so it clashes with the other modes.
    if (name == "--rate-for") c.modes.push_back(name);
    if (name == "--horizon" || name == "--age") c.tableOnly.push_back(name);
    if (name == "--inflation") c.inflation = true;
    return readValue(args, i, name, c);
}

// Whether the options go together; the message where they do not.
std::optional<std::string> checkCombination(const CommandLine& c) {
    // For example, "--schedule --rate-table" gives "--schedule and --rate-table do not go
    // together".
    if (c.modes.size() > 1) return c.modes[0] + " and " + c.modes[1] + " do not go together";
    const std::string mode = c.modes.empty() ? "" : c.modes[0];
    if (!c.tableOnly.empty() && mode != "--horizon-table")
        return c.tableOnly[0] + " goes only with --horizon-table";
    if (c.inflation && mode != "--rate-for" && mode != "--horizon-table")
        return "--inflation goes only with --rate-for or --horizon-table";
    // This runs before runCli adds the default "-", but one default input cannot exceed the limit.
    if (mode == "--schedule" && c.inputs.size() > 1) return "--schedule takes one input";
    return std::nullopt;
}

// Answers one input (a file or standard input) in whichever mode was asked for.
bool answerInput(std::istream& in, std::string_view name, std::ostream& out, std::ostream& err,
                 const CommandLine& c) {
    const std::string mode = c.modes.empty() ? "" : c.modes[0];
    // Without a mode, each line gets the break-even answer.
    if (mode.empty()) return answerLines(in, name, out, err, c.rewrite);
    if (mode == "--schedule") return writeSchedule(in, name, out, err, c.rewrite);
    // The copy lets the mode be set for this call without changing the parsed command line.
    ReturnsOptions options = c.returns;
    options.mode = mode == "--rate-for"        ? ReturnsMode::rateFor
                   : mode == "--horizon-table" ? ReturnsMode::horizonTable
                                               : ReturnsMode::rateTable;
    return answerReturnsLines(in, name, out, err, c.rewrite, options);
}

// Calls `answer` for every line of `in` with four fields, in order, one line read at a time;
// a line without four fields gets a message on `err` instead. Returns whether every line
// had four fields.
bool answerEachLine(std::istream& in, std::string_view inputName, std::ostream& out,
                    std::ostream& err, const std::function<void(const Fields&)>& answer) {
    // A bad line is reported and skipped, and the remaining lines are still answered. Line numbers
    // count every line, bad ones included, so messages match the input.
    bool allAnswered = true;
    std::string line;
    // `fields` holds views into `line`, so each answer must run before the next line is read over
    // it.
    Fields fields;
    for (std::int64_t lineNumber = 1; nextLine(in, out, line, lineNumber); ++lineNumber) {
        const std::size_t count = splitLine(line, fields);
        // A count other than the number of fields Fields holds leaves `fields` untouched by
        // splitLine, so it must not be answered.
        if (count != fields.size()) {
            reportFieldCount(err, inputName, lineNumber, count);
            allAnswered = false;
            continue;
        }
        answer(fields);
    }
    return allAnswered;
}

// Answers every input in turn; returns the exit status.
int answerInputs(const CommandLine& c, std::istream& in, std::ostream& out, std::ostream& err) {
    bool allAnswered = true;
    for (const std::string& name : c.inputs) {
        if (name == "-") {
            // answerInput comes first in the && so it runs even after an earlier input failed.
            allAnswered = answerInput(in, kStandardInput, out, err, c) && allAnswered;
            continue;
        }
        // The buffer is declared before the stream, so it is destroyed after it and never outlives
        // it.
        InputFile reader(name);
        std::istream file(&reader);
        // A directory opens, and fails at the first read: both are found out before any
        // line is answered.
        file.peek();
        if (reader.error() == 0) allAnswered = answerInput(file, name, out, err, c) && allAnswered;
        // Checked again after answering, to catch a read error partway through; lines read before
        // the error have already been answered.
        if (reader.error() != 0) {
            reportFileError(err, name, reader.error());
            allAnswered = false;
        }
    }
    // A failed write sets the stream's state, and that gives status 1 whatever the lines did.
    out.flush();
    if (!out) {
        err << kProgram << ": writing the output failed\n";
        return 1;
    }
    return allAnswered ? 0 : 1;
}

}  // namespace

// One trailing CR is dropped, so CR LF lines split as LF lines do. Every piece is counted, but
// only as many as Fields holds are stored. `fields` is replaced only when the count matches
// exactly. For example, "a\tb\tc" gives 3 and leaves `fields` as it was, and an empty line counts
// as 1 field.
std::size_t splitLine(std::string_view line, Fields& fields) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::size_t count = 0;
    Fields found;
    while (true) {
        const std::size_t tab = line.find('\t');
        if (count < found.size()) found[count] = line.substr(0, tab);
        ++count;
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    if (count == found.size()) fields = found;
    return count;
}

// One result line per input line, with the fields rewritten first.
std::string answerLine(const Fields& fields, Rewrite rewrite) {
    return calc::resultLine(calculate(fields, rewrite));
}

bool answerLines(std::istream& in, std::string_view inputName, std::ostream& out, std::ostream& err,
                 Rewrite rewrite) {
    return answerEachLine(in, inputName, out, err, [&](const Fields& fields) {
        out << answerLine(fields, rewrite) << '\n';
    });
}

void answerReturns(const Fields& f, Rewrite rewrite, const ReturnsOptions& options,
                   std::ostream& out) {
    // Only three fields are rewritten up front; the rate field is used, and so rewritten, only by
    // the rate table.
    const std::string premium = rewritten(f[0], true, rewrite);
    const std::string years = rewritten(f[1], true, rewrite);
    const std::string payout = rewritten(f[2], false, rewrite);
    switch (options.mode) {
    // Returns early, so a single rate line has no empty line after it.
    case ReturnsMode::rateFor:
        // Both the break-even rate and the internal rate of return are taken over the same horizon
        // in months.
        out << calc::horizonRateLine(calc::rateForHorizon(premium, years, payout, options.months),
                                     calc::internalRateOfReturn(premium, years, payout,
                                                                options.months),
                                     options.inflation)
            << '\n';
        return;
    case ReturnsMode::horizonTable:
        // Each row is written as the table calls back, not collected first.
        calc::horizonTable(premium, years, payout, options.typedHorizon,
                           [&](const calc::HorizonRow& row) {
                               out << calc::horizonRowLine(row, years, options.age,
                                                           options.inflation)
                                   << '\n';
                           });
        break;
    case ReturnsMode::rateTable:
        calc::rateTable(premium, years, payout, rewritten(f[3], false, rewrite),
                        [&](const calc::RateRow& row) { out << calc::rateRowLine(row) << '\n'; });
        break;
    }
    // A table ends with an empty line.
    out << '\n';
}

bool answerReturnsLines(std::istream& in, std::string_view inputName, std::ostream& out,
                        std::ostream& err, Rewrite rewrite, const ReturnsOptions& options) {
    return answerEachLine(in, inputName, out, err, [&](const Fields& fields) {
        answerReturns(fields, rewrite, options, out);
    });
}

// The input must hold exactly one line, and any second line, even an empty one, is refused. The
// header is written only after every check passes, so an error leaves no partial CSV.
bool writeSchedule(std::istream& in, std::string_view inputName, std::ostream& out,
                   std::ostream& err, Rewrite rewrite) {
    std::string line, extra;
    if (!nextLine(in, out, line, 1)) {
        err << kProgram << ": " << inputName << ": --schedule needs one line of four fields\n";
        return false;
    }
    // A file ending "x\n" has no second line, because the second getline fails at end of input.
    if (nextLine(in, out, extra, 2)) {
        err << kProgram << ": " << inputName
            << ":2: --schedule takes one line; give the others one run each\n";
        return false;
    }
    Fields fields;
    const std::size_t count = splitLine(line, fields);
    if (count != fields.size()) {
        reportFieldCount(err, inputName, 1, count);
        return false;
    }
    out << calc::kScheduleCsvHeader;
    // The row string is cleared and reused, keeping its capacity across the many months.
    std::string row;
    schedule(fields, rewrite, [&](const calc::AccountMonths& entry) {
        row.clear();
        calc::appendScheduleCsvRow(row, entry);
        out << row;
    });
    return true;
}

// The text of --help.
constexpr std::string_view kHelpText = R"(Usage: corvane-calc-cli [--no-rewrite] [FILE]...
       corvane-calc-cli --schedule [--no-rewrite] [FILE]
       corvane-calc-cli --rate-for T [--inflation I] [--no-rewrite] [FILE]...
       corvane-calc-cli --horizon-table [--horizon T] [--age A] [--inflation I] [--no-rewrite] [FILE]...
       corvane-calc-cli --rate-table [--no-rewrite] [FILE]...
       corvane-calc-cli --help | -h | --version

The calculation of the Corvane养老险计算器 window, for scripts and spreadsheets.

Each line of the FILEs (or of standard input, also named -) holds four fields separated by
tabs: the yearly premium, the payment years, the monthly payout and the yearly interest
rate in percent, as they would stand in the window's four input boxes (full-width forms
included). Lines end in LF or CR LF. Each line is answered by one line on standard output,
in the same order, with five tab-separated fields: the total received (共领取金额), the
balance left (剩余金额), the break-even time (回本时间), the check equation, and 1 when
the deposit lasts a hundred years (the window's notice), else 0.

A line without exactly four fields is not answered; a message on standard error names its
file and line, the other lines go on, and the exit status is 1. So is a file that cannot be
read, with the reason ("No such file or directory", "Is a directory").

Before the calculation, each field is rewritten as its box rewrites it when it is left,
so the figures are the window's for the same box texts: the premium and the years as
whole numbers held within the 32-bit range, the payout and the rate to six significant
digits, and a text without a number (full-width digits hold none for the boxes) as 0.
--no-rewrite hands the fields to the calculation as they stand instead: full-width forms
then read as their ASCII forms, every digit counts, and whole numbers wrap around.

--schedule  writes the month-by-month account of the one input line as CSV:
            month,phase,balance,months
            phase is payment or drawdown, balance the balance at the end of the month.
            Every month has a row of its own (months is 1) wherever the whole account
            covers at most 1200000 months (100000 years); beyond that, a run of months
            the calculation takes at once has one row: months says how many months it
            covers, month is its last, balance the balance at its end.

What the policy returns. A horizon T is a month count from the first premium (payment
years x 12 + months of payout after them, as the break-even time counts), a whole number
from 0 to 1099511627776. The rate for T is the highest deposit rate (a Single, in percent,
searched from -1200 to 1200) at which the calculation ends without the notice within T
months, the next Single up not; where the balance can fall below zero (payouts above the
premiums) another such rate may exist below it. The rate field of a line is not used but
by --rate-table.

--rate-for T     answers each line with the rate for T and what goes with it, tab-separated:
                 the rate as the shortest text that reads back to it, or "none" where no
                 rate breaks even by T, "all" where every one does; the rate with two
                 decimals and "%", the effective yearly rate, that rate in real terms (with
                 --inflation), the break-even time at the rate; the internal rate of return
                 of the premiums and payouts over T months (as a spreadsheet's IRR gives it,
                 as a yearly rate paid monthly, in percent, or "none"), the same with two
                 decimals, its effective yearly rate and that in real terms (with
                 --inflation). Fields that do not apply are empty.
--horizon-table  answers each line with a table: one row for each horizon of 5, 10, ... 60
                 years of payout after the payment years, and T of --horizon, in order:
                 the horizon's month count, its years of payout (30年), the age at its end
                 (85岁, with --age), 1 for the horizon of --horizon else 0, then the fields
                 of --rate-for. An empty line ends each table.
--rate-table     answers each line with a table: one row for each deposit rate from 1 to 4
                 in steps of 0.25, and the line's rate, in order: the rate, 1 for the line's
                 rate else 0, then the five fields of the window's answer for that rate. An
                 empty line ends each table.
--horizon T      a horizon of the person's own for --horizon-table.
--age A          the age at the first premium (投保年龄), a whole number, for the ages in
                 --horizon-table; 0 for none.
--inflation I    a yearly inflation in percent (2.5, -1, 1e-3): the rates also in real terms,
                 (1 + rate) / (1 + inflation) - 1; 0 for none.
--help, -h       this text.
--version        the program's version.

Exit status: 0 when every line was answered, 1 when a line or a file was not, 2 for an
unknown option, a missing or wrong value (a month count that is not a whole number from 0 to
1099511627776, an age that is not a whole number, an inflation that is not a number), or
options that do not go together (more than one of --schedule, --rate-for, --horizon-table
and --rate-table; --horizon or --age without --horizon-table; --inflation without
--rate-for or --horizon-table).

Examples:
  $ printf '1000\t10\t24.93\t2.8\n' | corvane-calc-cli
  18822.2	2.99671	62年11月	755*24.93+2.99671=18825.14710283	0
  $ printf '1000\t1\t75\t0\n' | corvane-calc-cli --schedule
  month,phase,balance,months
  1,payment,925,1
  ...
  12,payment,100,1
  13,drawdown,25,1
  $ printf '1000\t10\t24.93\t2.8\n' | corvane-calc-cli --rate-for 600
  2.1994395	2.20%	2.22%		50年	2.193790548414	2.19%	2.22%	
)";

std::string helpText() { return std::string(kHelpText); }

// Arguments are read in order. "--" ends the options, so later arguments such as "-x" are inputs.
// A lone "-" is an input. --help and --version answer at once, even if options that clash came
// before them, but an earlier wrong option returns 2 first: "--bogus --help" gives 2.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    CommandLine c;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            out << helpText();
            return 0;
        } else if (options && arg == "--version") {
            out << kProgram << " " << CORVANE_VERSION << "\n";
            return 0;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            if (const auto mistake = readOption(args, i, c))
                return commandLineMistake(err, *mistake);
        } else {
            c.inputs.push_back(arg);
        }
    }
    // Combinations are checked only after every argument has been read, since a clash may depend
    // on a later one.
    if (const auto mistake = checkCombination(c)) return commandLineMistake(err, *mistake);
    // With no inputs named, standard input is read.
    if (c.inputs.empty()) c.inputs.emplace_back("-");
    return answerInputs(c, in, out, err);
}

}  // namespace corvane::cli
