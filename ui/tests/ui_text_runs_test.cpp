// Runs of a box's text between white space: what a double-click selects, and how a drag
// after it extends the selection.
#include "text_runs.h"

#include <QtTest>

using corvane::RunSelection;
using corvane::TextSpan;

// Registers TextSpan with the meta-type system so that QTest::addColumn and QFETCH can carry it as
// a data column; RunSelection on the next line needs the same.
Q_DECLARE_METATYPE(TextSpan)
Q_DECLARE_METATYPE(RunSelection)

namespace {

// As written: QString::fromUtf16 would take a leading U+FEFF for a byte-order mark and drop it.
QString q(const char16_t* text) { return QStringView(text).toString(); }

}  // namespace

// Data-driven test: each slot ending in _data adds named rows, and QtTest then runs the slot of
// the same name once per row, fetching the columns by their names and types.
class TextRunsTest : public QObject {
    Q_OBJECT

private slots:
    void runAround_data();
    void runAround();
    void whiteSpaceEndsRuns_data();
    void whiteSpaceEndsRuns();
    void extendByRuns_data();
    void extendByRuns();
};

// Positions lie between characters, from 0 to the text's size. A position touching a run on either
// side gets that whole run; one touching none gets the empty span at the position.
void TextRunsTest::runAround_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<TextSpan>("expected");

    // The texts the window writes are one run each, wherever the click lands.
    QTest::newRow("18822.2, at the start") << q(u"18822.2") << qsizetype(0) << TextSpan{0, 7};
    // Position 5 falls between "18822" and ".", and neither side is white space, so the span
    // covers all 7 units.
    QTest::newRow("18822.2, before the full stop")
        << q(u"18822.2") << qsizetype(5) << TextSpan{0, 7};
    QTest::newRow("18822.2, after the full stop")
        << q(u"18822.2") << qsizetype(6) << TextSpan{0, 7};
    QTest::newRow("18822.2, at the end") << q(u"18822.2") << qsizetype(7) << TextSpan{0, 7};
    QTest::newRow("-1.#INF") << q(u"-1.#INF") << qsizetype(4) << TextSpan{0, 7};
    QTest::newRow("the check equation")
        << q(u"755*24.93+2.99671=18825.14710283") << qsizetype(12) << TextSpan{0, 32};
    // The text is 6 UTF-16 units, and 3 falls just after 年, inside the run.
    QTest::newRow("62年11月, Chinese characters are no breaks")
        << q(u"62年11月") << qsizetype(3) << TextSpan{0, 6};
    QTest::newRow("1.23457e+006") << q(u"1.23457e+006") << qsizetype(9) << TextSpan{0, 12};

    // Between runs: the run on either side that the position touches.
    const QString both = q(u"ab 18822.2 c");
    // In "ab 18822.2 c" the spaces are at 2 and 10, so the middle run is [3, 10), "c" is [11, 12),
    // and the length is 12.
    QTest::newRow("inside the middle run") << both << qsizetype(5) << TextSpan{3, 10};
    // Position 3 has the space at 2 on its left, so only the run on its right counts.
    QTest::newRow("at the start of a run, after a space")
        << both << qsizetype(3) << TextSpan{3, 10};
    QTest::newRow("at the end of a run, before a space")
        << both << qsizetype(10) << TextSpan{3, 10};
    QTest::newRow("the first run") << both << qsizetype(1) << TextSpan{0, 2};
    QTest::newRow("the last run, at the end of the text")
        << both << qsizetype(12) << TextSpan{11, 12};
    // "ab  c" has spaces at 2 and 3, so position 3 touches no run and gets {3, 3}.
    QTest::newRow("between two spaces: no run") << q(u"ab  c") << qsizetype(3) << TextSpan{3, 3};
    QTest::newRow("all white space") << q(u" \t ") << qsizetype(1) << TextSpan{1, 1};
    QTest::newRow("the empty text") << QString() << qsizetype(0) << TextSpan{0, 0};
    // "12 34" has length 5: position 9 is taken as 5, which touches "34" at [3, 5).
    QTest::newRow("a position past the end is the end")
        << q(u"12 34") << qsizetype(9) << TextSpan{3, 5};

    // Lines: a run ends with its line.
    const QString lines = q(u"10\u202900\u2029\u202912");
    // The units are "10" at 0 and 1, a break at 2, "00" at 3 and 4, breaks at 5 and 6, and "12" at
    // 7 and 8. Position 6 lies between the two breaks, so it touches no run.
    QTest::newRow("first line") << lines << qsizetype(1) << TextSpan{0, 2};
    QTest::newRow("second line, at its start") << lines << qsizetype(3) << TextSpan{3, 5};
    QTest::newRow("an empty line") << lines << qsizetype(6) << TextSpan{6, 6};
}

void TextRunsTest::runAround()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, position);
    QFETCH(TextSpan, expected);
    const TextSpan run = corvane::runAround(text, position);
    QCOMPARE(run.start, expected.start);
    QCOMPARE(run.end, expected.end);
}

// Which characters end a run: each stands between "12" and "34", and the run around the
// "3" is "34" exactly when the character is white space.
void TextRunsTest::whiteSpaceEndsRuns_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("endsRun");

    const struct {
        const char* name;
        const char16_t* text;
        bool endsRun;
    } rows[] = {
        {"space", u" ", true},
        {"tab", u"\t", true},
        {"line feed", u"\n", true},
        {"carriage return", u"\r", true},
        {"paragraph separator (a line break in the box)", u"\u2029", true},
        {"line separator (Shift+Enter)", u"\u2028", true},
        {"no-break space, copied as a space", u"\u00A0", true},
        {"ideographic space", u"\u3000", true},
        {"em space", u"\u2003", true},
        {"narrow no-break space", u"\u202F", true},
        {"next line U+0085", u"\u0085", true},
        {"full stop", u".", false},
        {"minus and plus", u"-+", false},
        {"equals sign and asterisk", u"=*", false},
        {"number sign", u"#", false},
        {"full-width digits", u"\uFF11\uFF12", false},
        {"ideographic full stop", u"\u3002", false},
        {"zero-width space, which shows no gap", u"\u200B", false},
        {"byte order mark", u"\uFEFF", false},
        {"a surrogate pair", u"\U0001D7CF", false},
    };
    for (const auto& row : rows)
        QTest::newRow(row.name) << q(row.text) << row.endsRun;
}

// Every row's text puts "3" at index three and asks for the run at three + 1, between "3" and "4".
// For a space, the text is "12 34", three is 3, and the run is [3, 5). A non-breaking row joins
// all into one run from 0. The surrogate pair is two units, so there three is 4.
void TextRunsTest::whiteSpaceEndsRuns()
{
    QFETCH(QString, between);
    QFETCH(bool, endsRun);
    const QString text = q(u"12") + between + q(u"34");
    const qsizetype three = 2 + between.size();
    const TextSpan run = corvane::runAround(text, three + 1);
    QCOMPARE(run.start, endsRun ? three : 0);
    QCOMPARE(run.end, text.size());
    // isRunBreak is asked about the first unit only: for the two-unit rows, the surrogate pair
    // included, runAround above checks the row as a whole.
    QCOMPARE(corvane::isRunBreak(between.front()), endsRun);
}

// Dragging forward puts the anchor at the clicked run's start and the caret at the reached span's
// end. Dragging backward puts the anchor at the clicked run's end and the caret at the reached
// start: [0, 2) before [3, 10) gives anchor 10, caret 0.
void TextRunsTest::extendByRuns_data()
{
    QTest::addColumn<TextSpan>("clicked");
    QTest::addColumn<TextSpan>("reached");
    QTest::addColumn<RunSelection>("expected");

    // "ab 18822.2 c": the double-click was on "18822.2", [3, 10).
    const TextSpan figure{3, 10};
    QTest::newRow("still on the run clicked") << figure << figure << RunSelection{3, 10};
    QTest::newRow("on to a run after it") << figure << TextSpan{11, 12} << RunSelection{3, 12};
    QTest::newRow("back to a run before it") << figure << TextSpan{0, 2} << RunSelection{10, 0};
    QTest::newRow("into white space after it") << figure << TextSpan{11, 11} << RunSelection{3, 11};
    QTest::newRow("into white space before it") << figure << TextSpan{2, 2} << RunSelection{10, 2};
    // A double-click between two spaces selected nothing; the drag takes whole runs all
    // the same: "ab  cd", from 3.
    const TextSpan gap{3, 3};
    // The gap's start and end are both 3, so the anchor is 3 whichever way the drag goes.
    QTest::newRow("from white space to a run after it")
        << gap << TextSpan{4, 6} << RunSelection{3, 6};
    QTest::newRow("from white space to a run before it")
        << gap << TextSpan{0, 2} << RunSelection{3, 0};
}

void TextRunsTest::extendByRuns()
{
    QFETCH(TextSpan, clicked);
    QFETCH(TextSpan, reached);
    QFETCH(RunSelection, expected);
    const RunSelection selection = corvane::extendByRuns(clicked, reached);
    QCOMPARE(selection.anchor, expected.anchor);
    QCOMPARE(selection.caret, expected.caret);
}

// No application object is created, since the functions under test take only strings and spans.
QTEST_APPLESS_MAIN(TextRunsTest)
#include "ui_text_runs_test.moc"
