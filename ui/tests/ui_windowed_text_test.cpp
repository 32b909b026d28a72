// The whole text of a box around the window that its text control lays out: where the
// window goes, what the control's edits and selection do to the whole text, when the
// window moves, and the states that undo and redo step through.
#include "windowed_text.h"

#include <QtTest>

#include <algorithm>

using corvane::TextSpan;
using corvane::TextState;
using corvane::WindowCaret;
using corvane::WindowedText;
using corvane::WindowLimits;

Q_DECLARE_METATYPE(TextSpan)
Q_DECLARE_METATYPE(WindowCaret)

namespace {

// Windows of at most 100 characters and 10 line breaks: 50 and 5 to either side of the
// caret; a window moves within 12 characters or 1 line of an edge.
constexpr WindowLimits kSmall{100, 10};
const QChar kBreak = QChar::ParagraphSeparator;

// 1,000 digits, "0123456789" over and over: the digit at i is i % 10.
QString digits(qsizetype length = 1000)
{
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text.append(QChar(static_cast<char16_t>(u'0' + i % 10)));
    return text;
}

WindowedText shown(const QString& text, qsizetype caret, qsizetype anchor)
{
    WindowedText windowed(kSmall);
    windowed.show({text, caret, anchor});
    return windowed;
}

// A selection taken from the text control: its anchor and caret in the window.
struct WindowSelection {
    qsizetype anchor;
    qsizetype caret;
};
using WindowSelections = QList<WindowSelection>;

}  // namespace

Q_DECLARE_METATYPE(WindowSelections)

class WindowedTextTest : public QObject {
    Q_OBJECT

private slots:
    void show_data();
    void show();
    void controlEditsReachTheWholeText_data();
    void controlEditsReachTheWholeText();
    void outerAnchorHeldAtTheEdge_data();
    void outerAnchorHeldAtTheEdge();
    void windowShouldMove_data();
    void windowShouldMove();
    void select_data();
    void select();
    void selectInsideAfterAnOuterSelection();
    void replaceUndoRedo();
    void windowEditsAreOneStep();
    void anEditEndsRedo();
    void resetForgetsHistory();
    void historyLimits();
    void runAt_data();
    void runAt();
};

void WindowedTextTest::show_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<TextSpan>("window");
    QTest::addColumn<bool>("outerAnchor");
    QTest::addColumn<QString>("selected");

    QTest::newRow("short text: the window is all of it")
        << QStringLiteral("12.5") << qsizetype(1) << qsizetype(3) << TextSpan{0, 4} << false
        << QStringLiteral("2.");
    QTest::newRow("long text: the window around the caret")
        << digits() << qsizetype(600) << qsizetype(600) << TextSpan{550, 650} << false << QString();
    QTest::newRow("selection inside the window")
        << digits() << qsizetype(600) << qsizetype(640) << TextSpan{550, 650} << false
        << digits().mid(600, 40);
    QTest::newRow("anchor at the window's end is inside")
        << digits() << qsizetype(600) << qsizetype(650) << TextSpan{550, 650} << false
        << digits().mid(600, 50);
    QTest::newRow("anchor beyond the window's start")
        << digits() << qsizetype(600) << qsizetype(0) << TextSpan{550, 650} << true
        << digits().left(600);
    QTest::newRow("anchor beyond the window's end") << digits() << qsizetype(10) << qsizetype(1000)
                                                    << TextSpan{0, 60} << true << digits().mid(10);
}

void WindowedTextTest::show()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, caret);
    QFETCH(qsizetype, anchor);
    QFETCH(TextSpan, window);
    QFETCH(bool, outerAnchor);
    QFETCH(QString, selected);

    const WindowedText windowed = shown(text, caret, anchor);
    QCOMPARE(windowed.window().span.start, window.start);
    QCOMPARE(windowed.window().span.end, window.end);
    QCOMPARE(windowed.windowText().toString(), text.mid(window.start, window.end - window.start));
    QCOMPARE(windowed.isWindowed(), window.end - window.start < text.size());
    QCOMPARE(windowed.hasOuterSelection(), outerAnchor);
    QCOMPARE(windowed.caret(), caret);
    QCOMPARE(windowed.anchor(), anchor);
    QCOMPARE(windowed.selectedText(), selected);
    // The control holds the outer anchor at the window's edge toward it.
    QCOMPARE(windowed.toWindow(anchor),
             std::clamp<qsizetype>(anchor - window.start, 0, window.end - window.start));
}

// The control's window, edited, replaces the window's span of the whole text; the text
// beyond the window stays as it was.
void WindowedTextTest::controlEditsReachTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<QString>("windowText");  // what the control's window holds now
    QTest::addColumn<QString>("whole");

    const QString d = digits();
    QTest::newRow("short text, typed into")
        << QStringLiteral("12") << qsizetype(2) << QStringLiteral("125") << QStringLiteral("125");
    QTest::newRow("long text, a digit typed at the caret")
        << d << qsizetype(600) << d.mid(550, 50) + u'x' + d.mid(600, 50)
        << d.left(600) + u'x' + d.mid(600);
    QTest::newRow("long text, the window emptied")
        << d << qsizetype(600) << QString() << d.left(550) + d.mid(650);
    QTest::newRow("long text, a line break at the window's end")
        << d << qsizetype(600) << d.mid(550, 100) + kBreak << d.left(650) + kBreak + d.mid(650);
}

void WindowedTextTest::controlEditsReachTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, caret);
    QFETCH(QString, windowText);
    QFETCH(QString, whole);

    WindowedText windowed = shown(text, caret, caret);
    const qsizetype start = windowed.window().span.start;
    windowed.takeWindowText(windowText);
    QCOMPARE(windowed.text(), whole);
    QCOMPARE(windowed.length(), whole.size());
    QCOMPARE(windowed.window().span.start, start);
    QCOMPARE(windowed.window().span.end, start + windowText.size());
    QCOMPARE(windowed.windowText().toString(), windowText);
    // Taken twice, the same text changes nothing more.
    windowed.takeWindowText(windowText);
    QCOMPARE(windowed.text(), whole);
}

// A selection shown from an anchor outside the window: the control holds it from the
// window's edge. While the control's selection still starts there the anchor stays
// outside; once it leaves the edge the anchor is the control's, for good.
void WindowedTextTest::outerAnchorHeldAtTheEdge_data()
{
    QTest::addColumn<WindowSelections>("taken");  // in turn, from the control
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<bool>("outerAnchor");

    // Shown with the caret at 600 and the anchor at 0: the window is [550, 650), the
    // control's anchor at its start, 0 in the window.
    QTest::newRow("as shown") << WindowSelections{{0, 50}} << qsizetype(0) << qsizetype(600)
                              << true;
    QTest::newRow("caret moved, anchor still at the edge")
        << WindowSelections{{0, 70}} << qsizetype(0) << qsizetype(620) << true;
    QTest::newRow("selection collapsed at the edge")
        << WindowSelections{{0, 0}} << qsizetype(550) << qsizetype(550) << false;
    QTest::newRow("anchor moved into the window")
        << WindowSelections{{5, 50}} << qsizetype(555) << qsizetype(600) << false;
    // The fault this guards: a selection that comes back to the edge by chance would
    // take the forgotten anchor again.
    QTest::newRow("collapsed, then selected again from the edge")
        << WindowSelections{{30, 30}, {0, 30}} << qsizetype(550) << qsizetype(580) << false;
}

void WindowedTextTest::outerAnchorHeldAtTheEdge()
{
    QFETCH(WindowSelections, taken);
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, caret);
    QFETCH(bool, outerAnchor);

    WindowedText windowed = shown(digits(), 600, 0);
    for (const WindowSelection& selection : taken) {
        // What the anchor would be is what taking the selection makes it.
        const qsizetype expected = windowed.anchorFor(selection.anchor, selection.caret);
        windowed.takeWindowSelection(selection.anchor, selection.caret);
        QCOMPARE(windowed.anchor(), expected);
    }
    QCOMPARE(windowed.anchor(), anchor);
    QCOMPARE(windowed.caret(), caret);
    QCOMPARE(windowed.hasOuterSelection(), outerAnchor);
}

void WindowedTextTest::windowShouldMove_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("caret");  // where the window was laid out
    QTest::addColumn<WindowCaret>("now");  // the caret in the control's window now
    QTest::addColumn<bool>("moves");

    // [550, 650): 100 characters, one paragraph; an eighth of the limit is 12.
    const QString d = digits();
    QTest::newRow("in the middle") << d << qsizetype(600) << WindowCaret{50, 100, 0, 1} << false;
    QTest::newRow("12 from the start")
        << d << qsizetype(600) << WindowCaret{12, 100, 0, 1} << false;
    QTest::newRow("11 from the start") << d << qsizetype(600) << WindowCaret{11, 100, 0, 1} << true;
    QTest::newRow("12 from the end") << d << qsizetype(600) << WindowCaret{88, 100, 0, 1} << false;
    QTest::newRow("11 from the end") << d << qsizetype(600) << WindowCaret{89, 100, 0, 1} << true;
    // Nothing before [0, 50): its start is the text's own.
    QTest::newRow("at the text's start") << d << qsizetype(0) << WindowCaret{0, 50, 0, 1} << false;
    QTest::newRow("at the text's end")
        << d << qsizetype(1000) << WindowCaret{50, 50, 0, 1} << false;
    QTest::newRow("typing made it over twice the characters")
        << d << qsizetype(600) << WindowCaret{50, 201, 0, 1} << true;
    QTest::newRow("twice the characters is not over")
        << d << qsizetype(600) << WindowCaret{50, 200, 0, 1} << false;
    QTest::newRow("typing made it over twice the line breaks")
        << QStringLiteral("12") << qsizetype(0) << WindowCaret{0, 30, 0, 22} << true;

    // Line breaks set both edges of a window over "12" and a break, 20 times, caret at
    // 30: [15, 47), paragraphs 0 to 10; an eighth of the limit of line breaks is 1. Near
    // such an edge counts in lines, whatever the characters.
    QString lines;
    for (int i = 0; i < 20; ++i)
        lines += QStringLiteral("12") + kBreak;
    QTest::newRow("line-break edges, first line")
        << lines << qsizetype(30) << WindowCaret{5, 32, 0, 11} << true;
    QTest::newRow("line-break edges, second line, one character in")
        << lines << qsizetype(30) << WindowCaret{1, 32, 1, 11} << false;
    QTest::newRow("line-break edges, last line")
        << lines << qsizetype(30) << WindowCaret{31, 32, 10, 11} << true;
    QTest::newRow("line-break edges, last but one line, at its end")
        << lines << qsizetype(30) << WindowCaret{30, 32, 9, 11} << false;
}

void WindowedTextTest::windowShouldMove()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, caret);
    QFETCH(WindowCaret, now);
    QFETCH(bool, moves);
    QCOMPARE(shown(text, caret, caret).windowShouldMove(now), moves);
}

void WindowedTextTest::select_data()
{
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<TextSpan>("selected");  // anchor and caret as taken
    QTest::addColumn<bool>("windowStays");
    QTest::addColumn<TextSpan>("window");
    QTest::addColumn<bool>("outerAnchor");

    // From a window of [550, 650).
    QTest::newRow("inside") << qsizetype(560) << qsizetype(640) << TextSpan{560, 640} << true
                            << TextSpan{550, 650} << false;
    QTest::newRow("the window's edges") << qsizetype(550) << qsizetype(650) << TextSpan{550, 650}
                                        << true << TextSpan{550, 650} << false;
    QTest::newRow("caret beyond: the window follows it")
        << qsizetype(600) << qsizetype(900) << TextSpan{600, 900} << false << TextSpan{850, 950}
        << true;
    QTest::newRow("anchor beyond") << qsizetype(0) << qsizetype(600) << TextSpan{0, 600} << false
                                   << TextSpan{550, 650} << true;
    QTest::newRow("everything") << qsizetype(0) << qsizetype(1000) << TextSpan{0, 1000} << false
                                << TextSpan{950, 1000} << true;
    QTest::newRow("beyond the text: its ends")
        << qsizetype(-5) << qsizetype(1200) << TextSpan{0, 1000} << false << TextSpan{950, 1000}
        << true;
}

void WindowedTextTest::select()
{
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, caret);
    QFETCH(TextSpan, selected);
    QFETCH(bool, windowStays);
    QFETCH(TextSpan, window);
    QFETCH(bool, outerAnchor);

    WindowedText windowed = shown(digits(), 600, 600);
    QCOMPARE(windowed.select(anchor, caret, false), windowStays);
    QCOMPARE(windowed.anchor(), selected.start);
    QCOMPARE(windowed.caret(), selected.end);
    QCOMPARE(windowed.window().span.start, window.start);
    QCOMPARE(windowed.window().span.end, window.end);
    QCOMPARE(windowed.hasOuterSelection(), outerAnchor);
    QVERIFY(!windowed.canUndo());  // selecting is no step to undo
}

// A selection made inside the window, from one whose anchor lay beyond it, lies inside:
// the control's selection from the window's start is its own, not the old anchor held.
void WindowedTextTest::selectInsideAfterAnOuterSelection()
{
    WindowedText windowed = shown(digits(), 600, 0);
    QVERIFY(windowed.hasOuterSelection());
    QVERIFY(windowed.select(550, 620, false));
    QVERIFY(!windowed.hasOuterSelection());
    windowed.takeWindowSelection(0, 70);
    QCOMPARE(windowed.anchor(), 550);
    QCOMPARE(windowed.caret(), 620);
    QVERIFY(!windowed.hasOuterSelection());
}

void WindowedTextTest::replaceUndoRedo()
{
    const QString d = digits();
    WindowedText windowed = shown(d, 600, 0);
    QVERIFY(!windowed.undo() && !windowed.redo());

    // The selection [0, 600) replaced: caret after the new text, window around it.
    windowed.replace({0, 600}, QStringLiteral("ab"), false);
    QCOMPARE(windowed.text(), QStringLiteral("ab") + d.mid(600));
    QCOMPARE(windowed.caret(), 2);
    QCOMPARE(windowed.anchor(), 2);
    QCOMPARE(windowed.window().span.start, 0);
    QVERIFY(windowed.canUndo() && !windowed.canRedo());

    // Undo brings back the text and the selection as they were, and the window there.
    QVERIFY(windowed.undo());
    QCOMPARE(windowed.text(), d);
    QCOMPARE(windowed.caret(), 600);
    QCOMPARE(windowed.anchor(), 0);
    QVERIFY(windowed.hasOuterSelection());
    QCOMPARE(windowed.window().span.start, 550);
    QVERIFY(!windowed.undo());

    QVERIFY(windowed.redo());
    QCOMPARE(windowed.text(), QStringLiteral("ab") + d.mid(600));
    QCOMPARE(windowed.caret(), 2);
    QVERIFY(!windowed.redo());
    QVERIFY(windowed.undo());
    QCOMPARE(windowed.text(), d);
}

// What the control changed in a window it had to leave is one step back to the state
// the window was laid out from; then come the box's own steps.
void WindowedTextTest::windowEditsAreOneStep()
{
    const QString d = digits();
    WindowedText windowed = shown(d, 600, 600);
    // Two digits typed in the control: its own steps, which it loses with the window.
    windowed.takeWindowText(d.mid(550, 50) + QStringLiteral("xy") + d.mid(600, 50));
    windowed.takeWindowSelection(52, 52);
    const QString typed = d.left(600) + QStringLiteral("xy") + d.mid(600);
    QCOMPARE(windowed.text(), typed);

    // Selecting beyond the window leaves it.
    QVERIFY(!windowed.select(900, 900, true));
    QCOMPARE(windowed.window().span.start, 850);
    windowed.replace({900, 900}, QStringLiteral("z"), false);
    const QString both = QString(typed).insert(900, u'z');
    QCOMPARE(windowed.text(), both);

    QVERIFY(windowed.undo());
    QCOMPARE(windowed.text(), typed);
    QCOMPARE(windowed.caret(), 900);
    QVERIFY(windowed.undo());
    QCOMPARE(windowed.text(), d);
    QCOMPARE(windowed.caret(), 600);
    QVERIFY(!windowed.undo());
    QVERIFY(windowed.redo());
    QCOMPARE(windowed.text(), typed);
    QVERIFY(windowed.redo());
    QCOMPARE(windowed.text(), both);

    // Without edits in the window, leaving it is no step.
    WindowedText unedited = shown(d, 600, 600);
    unedited.moveWindow(false);
    QVERIFY(!unedited.canUndo());
    // With them, moving the window is one, and a replace after edits is two.
    WindowedText edited = shown(d, 600, 600);
    edited.moveWindow(true);
    QVERIFY(edited.undo() && !edited.undo());
    edited.replace({0, 1}, QString(), true);
    QVERIFY(edited.undo() && edited.undo() && !edited.undo());
}

void WindowedTextTest::anEditEndsRedo()
{
    WindowedText windowed = shown(digits(), 600, 600);
    windowed.replace({0, 1}, QString(), false);
    QVERIFY(windowed.undo());
    QVERIFY(windowed.canRedo());
    windowed.clearRedo();  // the control edited the text
    QVERIFY(!windowed.redo());
    windowed.replace({0, 1}, QString(), false);
    QVERIFY(windowed.undo());
    windowed.replace({1, 2}, QString(), false);  // an edit of the box's own
    QVERIFY(!windowed.canRedo());
}

void WindowedTextTest::resetForgetsHistory()
{
    WindowedText windowed = shown(digits(), 600, 0);
    windowed.replace({0, 1}, QString(), false);
    QVERIFY(windowed.undo());
    windowed.reset(QStringLiteral("1000"));
    QVERIFY(!windowed.canUndo() && !windowed.canRedo());
    QCOMPARE(windowed.text(), QStringLiteral("1000"));
    QCOMPARE(windowed.caret(), 0);
    QCOMPARE(windowed.anchor(), 0);
    QVERIFY(!windowed.isWindowed());
    QVERIFY(!windowed.hasOuterSelection());
}

// Undo keeps the newest states: at most kHistorySteps of them, and no more units than
// kHistoryUnits in all unless the newest alone is longer.
void WindowedTextTest::historyLimits()
{
    WindowedText steps(kSmall);
    steps.reset(QString());
    const int edits = static_cast<int>(WindowedText::kHistorySteps) + 8;
    for (int i = 0; i < edits; ++i)
        steps.replace({i, i}, QStringLiteral("7"), false);
    int undone = 0;
    while (steps.undo())
        ++undone;
    QCOMPARE(undone, static_cast<int>(WindowedText::kHistorySteps));
    QCOMPARE(steps.text(), QString(8, u'7'));  // the oldest states were dropped

    // Three texts of 40 % of the units each: the oldest goes.
    const qsizetype big = WindowedText::kHistoryUnits * 2 / 5;
    WindowedText units(kSmall);
    units.reset(QString(big, u'a'));
    units.replace({0, big}, QString(big, u'b'), false);
    units.replace({0, big}, QString(big, u'c'), false);
    units.replace({0, big}, QStringLiteral("d"), false);
    QVERIFY(units.undo());
    QCOMPARE(units.text().front(), QChar(u'c'));
    QVERIFY(units.undo());
    QCOMPARE(units.text().front(), QChar(u'b'));
    QVERIFY(!units.undo());
    // The newest alone may be longer than the limit.
    WindowedText longer(kSmall);
    longer.reset(QString(WindowedText::kHistoryUnits + 1, u'a'));
    longer.replace({0, 1}, QString(), false);
    QVERIFY(longer.undo());
    QCOMPARE(longer.length(), WindowedText::kHistoryUnits + 1);
}

// A run is found in the whole text, beyond the window's edges too; a position beyond the
// window is taken to its nearest edge first.
void WindowedTextTest::runAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("caret");  // where the window is laid out
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<TextSpan>("run");

    const QString d = digits();
    QTest::newRow("short text") << QStringLiteral("ab 18822.2 c") << qsizetype(0) << qsizetype(5)
                                << TextSpan{3, 10};
    QTest::newRow("beyond both edges")
        << d << qsizetype(600) << qsizetype(600) << TextSpan{0, 1000};
    const QString spaced = d.left(520) + u' ' + d.mid(521, 159) + u' ' + d.mid(681);
    QTest::newRow("beyond the window's end")
        << spaced << qsizetype(560) << qsizetype(560) << TextSpan{521, 680};
    QTest::newRow("a position before the window is taken to its start")
        << spaced << qsizetype(600) << qsizetype(100) << TextSpan{521, 680};
    QTest::newRow("in white space")
        << QStringLiteral("ab  c") << qsizetype(0) << qsizetype(3) << TextSpan{3, 3};
}

void WindowedTextTest::runAt()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, caret);
    QFETCH(qsizetype, position);
    QFETCH(TextSpan, run);
    const TextSpan found = shown(text, caret, caret).runAt(position);
    QCOMPARE(found.start, run.start);
    QCOMPARE(found.end, run.end);
}

QTEST_GUILESS_MAIN(WindowedTextTest)
#include "ui_windowed_text_test.moc"
