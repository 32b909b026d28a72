// corvane-calc-cli through its streams: the batch lines, the files, the schedule and the
// command line.
#include "cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run(const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = corvane::cli::runCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

const std::string kDefaultsAnswer =
    "18822.2\t2.99671\t62年11月\t755*24.93+2.99671=18825.14710283\t0\n";

TEST(CliBatch, AnswersEachLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::vector<std::string> messages;  // the lines on standard error, after the name
    };
    const Case cases[] = {
        {"defaults", {}, "1000\t10\t24.93\t2.8\n", kDefaultsAnswer, {}},
        {"CR LF and a last line without its end",
         {},
         "1000\t10\t24.93\t2.8\r\n1000\t10\t0\t2.8",
         kDefaultsAnswer + "0\t144994\t100年\t1200*0+144994=144994.328125\t1\n",
         {}},
        {"a byte-order mark before the first line",
         {},
         "\xEF\xBB\xBF"
         "1000\t10\t24.93\t2.8\n",
         kDefaultsAnswer,
         {}},
        // Only the input's start is a file's mark; later it is a character of the field,
        // which holds no number for the premium's box.
        {"a byte-order mark before a later line",
         {},
         "1000\t10\t24.93\t2.8\n\xEF\xBB\xBF"
         "1000\t10\t24.93\t2.8\n",
         kDefaultsAnswer + "2991.6\t-3447.8\t10年\t120*24.93+-3447.8=-456.2014160156\t0\n",
         {}},
        {"empty fields read as zero", {}, "\t\t\t\n", "0\t0\t0年\t0*0+0=0\t0\n", {}},
        {"wrong field counts are reported, the rest answered in order",
         {},
         "1000\t10\t24.93\n1000\t10\t24.93\t2.8\n\n1000\t10\t24.93\t2.8\t5\n1000\t10\t24.93\t2.8\n",
         kDefaultsAnswer + kDefaultsAnswer,
         {"(standard input):1: expected 4 tab-separated fields (premium, payment years, payout, "
          "rate), found 3",
          "(standard input):3: expected 4 tab-separated fields (premium, payment years, payout, "
          "rate), found 1",
          "(standard input):4: expected 4 tab-separated fields (premium, payment years, payout, "
          "rate), found 5"}},
        // The boxes hold full-width digits as no number; the calculation itself folds them.
        {"full-width forms, as the window takes them",
         {},
         "１０００\t１０\t２４．９３\t２．８\n",
         "0\t0\t0年\t0*0+0=0\t0\n",
         {}},
        {"full-width forms, without the rewrite",
         {"--no-rewrite"},
         "１０００\t１０\t２４．９３\t２．８\n",
         kDefaultsAnswer,
         {}},
        {"a hundred payment years and more: drawdowns that end by themselves",
         {},
         "1000\t100\t50\t\n1000\t101\t100\t2.8\n1000\t120\t24.93\t\n",
         "99950\t50\t166年7月\t1999*50+50=100000\t0\n"
         "121200\t-104632\t101年\t1212*100+-104632=16568.3515625\t0\n"
         "119988\t13.239\t401年1月\t4813*24.93+13.239=120001.3327866\t0\n",
         {}},
        // The premium box clamps to the 32-bit range; the plain reading wraps around.
        {"years beyond the 32-bit range, as the window takes them",
         {},
         "1000\t3000000000\t24.93\t2.8\n",
         "29916\t393611\t100年\t1200*24.93+393611=423527.34375\t1\n",
         {}},
        {"years beyond the 32-bit range, without the rewrite",
         {"--no-rewrite"},
         "1000\t3000000000\t24.93\t2.8\n",
         "4.08917e+010\t0\t136688469年4月\t1640261632*24.93+0=40891723776\t0\n",
         {}},
        // The payout box keeps six digits: 24.9300004 is 24.93 there.
        {"a payout with more than six digits",
         {},
         "1000\t10\t24.9300004\t2.8\n",
         kDefaultsAnswer,
         {}},
        {"no input, no output", {}, "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.args, c.input);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.messages.empty() ? 0 : 1);
        std::string err;
        for (const std::string& message : c.messages) err += "corvane-calc-cli: " + message + "\n";
        EXPECT_EQ(r.err, err);
    }
}

// An output that shows only what has been flushed to it, as the reader of a pipe sees it.
class FlushedOutput : public std::stringbuf {
public:
    std::string flushed;

protected:
    int sync() override {
        flushed = str();
        return 0;
    }
};

// Feeds one line at a time and records, each time more input is asked for, what has been
// handed on: a program that waits for each answer before it sends the next line must get it.
class OneLineAtATime : public std::streambuf {
public:
    OneLineAtATime(std::vector<std::string> lines, const FlushedOutput& out)
        : m_lines(std::move(lines)), m_out(out) {}
    std::vector<std::string> seen;  // the output handed on at each request for more input

protected:
    int_type underflow() override {
        seen.push_back(m_out.flushed);
        if (m_next == m_lines.size()) return traits_type::eof();
        m_current = m_lines[m_next++];
        setg(m_current.data(), m_current.data(), m_current.data() + m_current.size());
        return traits_type::to_int_type(m_current[0]);
    }

private:
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
    std::string m_current;
    const FlushedOutput& m_out;
};

TEST(CliBatch, AnswersBeforeReadingOn) {
    FlushedOutput output;
    std::ostream out(&output);
    std::ostringstream err;
    OneLineAtATime feed({"1000\t10\t24.93\t2.8\n", "1000\t10\t0\t2.8\n", "0\t0\t0\t0\n"}, output);
    std::istream in(&feed);
    ASSERT_EQ(corvane::cli::runCli({}, in, out, err), 0);
    ASSERT_GE(feed.seen.size(), 4u);
    EXPECT_EQ(feed.seen[0], "");
    EXPECT_EQ(feed.seen[1], kDefaultsAnswer);
    EXPECT_EQ(feed.seen[2], kDefaultsAnswer + "0\t144994\t100年\t1200*0+144994=144994.328125\t1\n");
    EXPECT_EQ(output.flushed, feed.seen[2] + "0\t0\t0年\t0*0+0=0\t0\n");
}

// An output that takes nothing, as a full disk.
class FullDisk : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(CliBatch, SaysWhenTheOutputCannotBeWritten) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--schedule"}}) {
        SCOPED_TRACE(args.empty() ? "lines" : args.front());
        FullDisk full;
        std::ostream out(&full);
        std::istringstream in("1000\t10\t24.93\t2.8\n");
        std::ostringstream err;
        EXPECT_EQ(corvane::cli::runCli(args, in, out, err), 1);
        EXPECT_EQ(err.str(), "corvane-calc-cli: writing the output failed\n");
    }
}

class CliFiles : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = ::testing::TempDir() + "cli_test_" + name;
        std::ofstream(path, std::ios::binary) << text;
        m_paths.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& path : m_paths) std::remove(path.c_str());
    }

private:
    std::vector<std::string> m_paths;
};

TEST_F(CliFiles, AnswersFilesInTurnAndNamesTheOneAtFault) {
    const std::string first = write("first.tsv", "1000\t10\t24.93\t2.8\r\n");
    const std::string second = write("second.tsv", "1000\t10\t0\t2.8\n1000\n");
    const std::string missing = ::testing::TempDir() + "cli_test_missing.tsv";
    const Outcome r = run({first, missing, "-", second}, "0\t0\t0\t0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kDefaultsAnswer + "0\t0\t0年\t0*0+0=0\t0\n" +
                         "0\t144994\t100年\t1200*0+144994=144994.328125\t1\n");
    EXPECT_NE(r.err.find("corvane-calc-cli: " + missing + ": No such file or directory\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(second + ":2: expected 4"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(first), std::string::npos) << r.err;
}

// A file that cannot be read is named with the reason, as other command-line tools name
// it, in either mode; the inputs after it are answered all the same.
TEST_F(CliFiles, SaysWhyAFileCannotBeRead) {
    const std::string good = write("good.tsv", "1000\t10\t24.93\t2.8\n");
    std::string directory = ::testing::TempDir();  // ends in the path separator
    directory.pop_back();
    const std::string missing = ::testing::TempDir() + "cli_test_no_such_file.tsv";
    const std::string underAFile = good + "/x.tsv";
    const struct {
        const char* name;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a missing file", missing, "No such file or directory"},
        {"a directory", directory, "Is a directory"},
#ifndef _WIN32
        {"a file taken for a directory", underAFile, "Not a directory"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = "corvane-calc-cli: " + c.path + ": " + c.reason + "\n";
        const Outcome batch = run({c.path, good}, "");
        EXPECT_EQ(batch.status, 1);
        EXPECT_EQ(batch.out, kDefaultsAnswer);
        EXPECT_EQ(batch.err, message);
        const Outcome schedule = run({"--schedule", c.path}, "");
        EXPECT_EQ(schedule.status, 1);
        EXPECT_EQ(schedule.out, "");
        EXPECT_EQ(schedule.err, message);
    }
}

// A month inside a run the calculation takes at once has its own row and its own balance.
TEST(CliSchedule, MonthsInsideARunHaveTheirOwnRows) {
    const Outcome r = run({"--schedule"}, "1000\t10\t24.93\t2.8\n");
    EXPECT_NE(r.out.find("\n299,drawdown,6993.9,1\n300,drawdown,6985.29,1\n"), std::string::npos);
}

TEST(CliSchedule, MonthByMonth) {
    const Outcome r = run({"--schedule"}, "1000\t1\t75\t0\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::string expected = "month,phase,balance,months\n";
    for (int month = 1; month <= 12; ++month)
        expected +=
            std::to_string(month) + ",payment," + std::to_string(1000 - 75 * month) + ",1\n";
    expected += "13,drawdown,25,1\n";
    EXPECT_EQ(r.out, expected);
}

// Rows must follow each other without gaps, in the right phase, up to the break-even time
// of the batch answer: a row for every month up to 1200000 months; beyond, where the
// calculation skips months, the rows stay few.
TEST(CliSchedule, RowsCoverEveryMonthOnce) {
    struct Case {
        const char* name;
        const char* line;
        long long months;  // what the batch answer's equation counts
        long long paymentMonths;
        std::size_t mostRows;
    };
    const Case cases[] = {
        // Months 131 to 546 are one run of the calculation.
        {"defaults", "1000\t10\t24.93\t2.8\n", 755, 120, 755},
        {"more than a hundred years", "1000\t120\t24.93\t\n", 4813, 1440, 4813},
        // 25769804976 months in all; the balance is infinite after about 35000 of them.
        {"far horizon", "0\t-2147483648\t-1\t2.8\n", 25769804976LL, 0, 40000},
        // Rewritten as the line's answer is: full-width digits hold no premium.
        {"a full-width premium", "１０００\t10\t24.93\t2.8\n", 120, 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run({"--schedule"}, c.line);
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream rows(r.out);
        std::string row;
        ASSERT_TRUE(std::getline(rows, row));
        EXPECT_EQ(row, "month,phase,balance,months");
        long long month = 0;
        std::size_t count = 0;
        std::string lastBalance;
        while (std::getline(rows, row)) {
            ++count;
            long long last = 0, covered = 0;
            char phase[16] = {}, balance[32] = {};
            ASSERT_EQ(std::sscanf(row.c_str(), "%lld,%15[a-z],%31[^,],%lld", &last, phase, balance,
                                  &covered),
                      4)
                << row;
            ASSERT_EQ(last, month + covered) << row;
            EXPECT_STREQ(phase, last <= c.paymentMonths ? "payment" : "drawdown") << row;
            month = last;
            lastBalance = balance;
        }
        EXPECT_EQ(month, c.months);
        EXPECT_LE(count, c.mostRows);
        if (c.months <= 1200000) {
            EXPECT_EQ(count, static_cast<std::size_t>(c.months));
        }
        // The last row's balance is the one that the batch answer reports.
        const std::string answer = run({}, c.line).out;
        EXPECT_EQ(answer.substr(answer.find('\t') + 1, lastBalance.size() + 1), lastBalance + "\t");
    }
}

TEST(CliSchedule, NeedsExactlyOneLine) {
    const struct {
        const char* name;
        const char* input;
        const char* message;
    } cases[] = {
        {"no line", "", "needs one line"},
        {"two lines", "1000\t10\t24.93\t2.8\n1000\t10\t24.93\t2.8\n",
         ":2: --schedule takes one line"},
        {"three fields", "1000\t10\t24.93\n", ":1: expected 4 tab-separated fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run({"--schedule"}, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// What the policy returns: one line for --rate-for, a table ended by an empty line for each
// input line with --horizon-table and --rate-table. The rate field is used only by the table
// of rates, rewritten as the box rewrites it.
TEST(CliReturns, RateForAHorizonAndTheTables) {
    const std::string rateFor600 =
        "2.1994395\t2.20%\t2.22%\t\t50年\t2.193790548414\t2.19%\t2.22%\t\n";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string out;
    } cases[] = {
        {"40 years of payout", {"--rate-for", "600"}, "1000\t10\t24.93\t2.8\n", rateFor600},
        {"the rate field is not used",
         {"--rate-for=600"},
         "1000\t10\t24.93\t2.8\n1000\t10\t24.93\tx\n",
         rateFor600 + rateFor600},
        {"in real terms",
         {"--inflation", "2", "--rate-for", "600"},
         "1000\t10\t24.93\t\n",
         "2.1994395\t2.20%\t2.22%\t0.22%\t50年\t2.193790548414\t2.19%\t2.22%\t0.21%\n"},
        {"no rate within the payment years",
         {"--rate-for", "100"},
         "1000\t10\t24.93\t\n",
         "none\t\t\t\t\t-642.6097803935\t-642.61%\t-99.99%\t\n"},
        {"every rate", {"--rate-for", "480"}, "1000\t10\t1e6\t\n", "all\t\t\t\t\tnone\t\t\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.args, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }

    // Two tables of horizons, the typed horizon and the ages in them.
    const Outcome horizons = run({"--horizon-table", "--horizon", "612", "--age", "30"},
                                 "1000\t10\t24.93\t\n1000\t10\t24.93\t\n");
    EXPECT_EQ(horizons.status, 0);
    const std::string firstRow =
        "180\t5年\t45岁\t0\t-19.53356\t-19.53%\t-17.88%\t\t15年\t-19.88454607018\t"
        "-19.88%\t-18.17%\t\n";
    const std::size_t end = horizons.out.find("\n\n");
    ASSERT_NE(end, std::string::npos);
    const std::string table = horizons.out.substr(0, end + 2);
    EXPECT_EQ(horizons.out, table + table);
    EXPECT_EQ(table.rfind(firstRow, 0), 0u) << table;
    EXPECT_NE(table.find("\n612\t41年\t81岁\t1\t2.264803\t"), std::string::npos) << table;
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 14);

    // The table of rates with the typed rate as the box leaves it: 2.8000001 is 2.8 there.
    const Outcome rates = run({"--rate-table"}, "1000\t10\t24.93\t2.8000001\n");
    EXPECT_EQ(rates.status, 0);
    EXPECT_NE(rates.out.find("\n2.8\t1\t18822.2\t2.99671\t62年11月\t"), std::string::npos)
        << rates.out;
    EXPECT_EQ(std::count(rates.out.begin(), rates.out.end(), '\n'), 15);
    const Outcome asTyped = run({"--rate-table", "--no-rewrite"}, "1000\t10\t24.93\t2.8000001\n");
    EXPECT_NE(asTyped.out.find("\n2.8000002\t1\t"), std::string::npos) << asTyped.out;
}

TEST(CliReturns, WrongValuesAndCombinations) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--rate-for"}, "--rate-for needs a value"},
        {{"--rate-for", "x"}, "--rate-for: not a month count from 0 to 1099511627776: x"},
        {{"--rate-for", "-1"}, "not a month count"},
        {{"--rate-for=1.5"}, "not a month count"},
        {{"--rate-for", "1099511627777"}, "not a month count"},
        {{"--rate-for", " 12"}, "not a month count"},
        {{"--horizon-table", "--horizon", "abc"}, "--horizon: not a month count"},
        {{"--horizon-table", "--age", "3x"}, "--age: not a whole number of years"},
        {{"--horizon-table", "--age", "2147483648"}, "--age: not a whole number of years"},
        {{"--rate-for", "5", "--inflation", "2%"}, "--inflation: not a number: 2%"},
        {{"--rate-for", "5", "--inflation", "."}, "--inflation: not a number"},
        {{"--age", "30"}, "--age goes only with --horizon-table"},
        {{"--rate-for", "5", "--horizon", "5"}, "--horizon goes only with --horizon-table"},
        {{"--inflation", "2"}, "--inflation goes only with --rate-for or --horizon-table"},
        {{"--rate-table", "--inflation", "2"}, "--inflation goes only with"},
        {{"--rate-for", "5", "--rate-table"}, "--rate-for and --rate-table do not go together"},
        {{"--schedule", "--horizon-table"}, "--schedule and --horizon-table do not go together"},
        {{"--rate-fo", "5"}, "unknown option --rate-fo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const Outcome r = run(c.args, "1000\t10\t24.93\t2.8\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Try corvane-calc-cli --help"), std::string::npos);
    }
    // Values that are right at their edges.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--rate-for", "0"},
          {"--rate-for", "1099511627776"},
          {"--horizon-table", "--age=0", "--inflation=-1.5e-1", "--horizon=0"},
          {"--rate-for", "7", "--inflation", "+.5"}}) {
        EXPECT_EQ(run(args, "1000\t10\t24.93\t2.8\n").status, 0) << args[1];
    }
}

TEST(CliCommandLine, OptionsAndMistakes) {
    const Outcome help = run({"--help"}, "1000\t10\t24.93\t2.8\n");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* part : {"Usage: corvane-calc-cli", "--schedule", "--no-rewrite", "62年11月",
                             "month,phase,balance,months", "--rate-for T", "--horizon-table",
                             "--rate-table", "--age A", "--inflation I", "2.1994395"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // -h is --help, wherever it stands among the options.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, {"--no-rewrite", "-h"}, {"-h", "--schedule"}}) {
        const Outcome shortHelp = run(args, "1000\t10\t24.93\t2.8\n");
        EXPECT_EQ(shortHelp.status, 0) << args.front();
        EXPECT_EQ(shortHelp.out, help.out) << args.front();
        EXPECT_EQ(shortHelp.err, "");
    }

    const Outcome version = run({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("corvane-calc-cli ", 0), 0u) << version.out;

    for (const std::string option : {"--schedul", "-x"}) {
        const Outcome unknown = run({option}, "1000\t10\t24.93\t2.8\n");
        EXPECT_EQ(unknown.status, 2) << option;
        EXPECT_EQ(unknown.out, "") << option;
        EXPECT_NE(unknown.err.find("unknown option " + option), std::string::npos) << option;
    }

    const Outcome twoInputs = run({"--schedule", "a.tsv", "b.tsv"}, "");
    EXPECT_EQ(twoInputs.status, 2);

    // After "--" a name that looks like an option is a file.
    for (const char* name : {"--help", "-h"}) {
        const Outcome dashes = run({"--", name}, "");
        EXPECT_EQ(dashes.status, 1);
        EXPECT_EQ(dashes.err,
                  std::string("corvane-calc-cli: ") + name + ": No such file or directory\n");
    }
}

}  // namespace
