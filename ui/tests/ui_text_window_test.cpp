// The window of a long text that a box lays out, and the document form of a text.
#include "text_window.h"

#include <QtTest>

using corvane::TextWindow;
using corvane::WindowLimits;

Q_DECLARE_METATYPE(TextWindow)

namespace {

QString q(const char16_t* text) { return QString::fromUtf16(text); }

QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

constexpr WindowLimits kSmall{100, 10};
const QChar kBreak = QChar::ParagraphSeparator;

}  // namespace

class TextWindowTest : public QObject {
    Q_OBJECT

private slots:
    void documentText_data();
    void documentText();
    void window_data();
    void window();
    void windowOfTheBoxes();
};

void TextWindowTest::documentText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString br(kBreak);
    QTest::newRow("no line break") << q(u"12.5") << q(u"12.5");
    QTest::newRow("CR LF is one break") << q(u"1\r\n2") << q(u"1") + br + q(u"2");
    QTest::newRow("CR, LF, U+2029 alone")
        << q(u"1\r2\n3\u20294") << q(u"1") + br + q(u"2") + br + q(u"3") + br + q(u"4");
    QTest::newRow("LF CR is two breaks") << q(u"\n\r") << br + br;
    QTest::newRow("CR CR LF") << q(u"\r\r\n") << br + br;
    // Only an LF joins a CR: before any other line end it is a break of its own.
    QTest::newRow("CR before CR, before U+2029")
        << q(u"\r\r1\r\u2029") << br + br + q(u"1") + br + br;
    QTest::newRow("frame marks end paragraphs")
        << q(u"1\uFDD02\uFDD1") << q(u"1") + br + q(u"2") + br;
    QTest::newRow("line separator and no-break space stay")
        << q(u"1\u2028\u00A02") << q(u"1\u2028\u00A02");
    QTest::newRow("empty") << QString() << QString();
}

void TextWindowTest::documentText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(corvane::toDocumentText(text), expected);
}

void TextWindowTest::window_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<TextWindow>("expected");

    const QString digits = repeated(q(u"0123456789"), 100);  // 1,000 units
    QTest::newRow("a text within the limits is whole")
        << digits.left(100) << qsizetype(37) << TextWindow{{0, 100}};
    QTest::newRow("half the limit to either side")
        << digits << qsizetype(600) << TextWindow{{550, 650}};
    QTest::newRow("caret at the start") << digits << qsizetype(0) << TextWindow{{0, 50}};
    QTest::newRow("caret at the end") << digits << qsizetype(1000) << TextWindow{{950, 1000}};
    QTest::newRow("caret beyond the end is the end")
        << digits << qsizetype(5000) << TextWindow{{950, 1000}};

    // Line breaks: five to either side at most; the window ends before the sixth.
    const QString lines = repeated(q(u"12") + kBreak, 20);  // breaks at 2, 5, 8, ...
    QTest::newRow("exactly the limit of line breaks is whole")
        << lines.left(30) << qsizetype(0) << TextWindow{{0, 30}};
    QTest::newRow("short text, too many line breaks")
        << lines << qsizetype(30) << TextWindow{{15, 47}, true, true};
    QTest::newRow("only line breaks")
        << QString(50, kBreak) << qsizetype(25) << TextWindow{{20, 30}, true, true};
    // Characters set the start, line breaks the end.
    QTest::newRow("one edge of each kind")
        << QString(80, u'7') + QString(20, kBreak) + QString(80, u'7') << qsizetype(85)
        << TextWindow{{35, 90}, false, true};

    // A window never starts or ends between the two halves of a surrogate pair.
    const QString pairs = repeated(q(u"\U0001D7D8"), 100);  // 200 units
    QTest::newRow("surrogate pair at both edges")
        << pairs << qsizetype(101) << TextWindow{{50, 152}};
    QTest::newRow("surrogate pair edges, even caret")
        << pairs << qsizetype(100) << TextWindow{{50, 150}};
    QTest::newRow("surrogate pair at the end edge")
        << q(u"x") + pairs << qsizetype(20) << TextWindow{{0, 71}};
}

void TextWindowTest::window()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, caret);
    QFETCH(TextWindow, expected);
    const TextWindow window = corvane::windowAround(text, caret, kSmall);
    QCOMPARE(window.span.start, expected.span.start);
    QCOMPARE(window.span.end, expected.span.end);
    QCOMPARE(window.startAtLineBreaks, expected.startAtLineBreaks);
    QCOMPARE(window.endAtLineBreaks, expected.endAtLineBreaks);
}

// The boxes' own limits on the worked example of the header.
void TextWindowTest::windowOfTheBoxes()
{
    const QString digits(100'000, u'7');
    const TextWindow window = corvane::windowAround(digits, 60'000, corvane::kBoxWindow);
    QCOMPARE(window.span.start, qsizetype(43'616));
    QCOMPARE(window.span.end, qsizetype(76'384));
    QVERIFY(!window.startAtLineBreaks && !window.endAtLineBreaks);
}

QTEST_GUILESS_MAIN(TextWindowTest)
#include "ui_text_window_test.moc"
