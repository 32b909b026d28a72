// The input boxes in the main window on the offscreen platform: typing, the filter and
// the rewrite on leaving, input methods, pastes and drops, read-only boxes, long texts
// and the commands that take the whole of them, double-clicks and drags by runs.
#include "edit_box.h"
#include "main_window.h"
#include "window_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using corvane::EditBox;
using corvane::TextSpan;
using corvane::test::Dismissal;
using corvane::test::NoticeCatcher;
using corvane::test::textOf;
using corvane::test::u8;

namespace {

// The ways a text can get into a box other than by typing.
enum class WayIn { ctrlV, shiftInsert, contextMenu, drop };

// What the clipboard (or a drag) offers.
enum class Offer { nothing, imageOnly, plainText, markdownFirst };

// A clipboard with no owner (after a reboot, or once the program that copied has exited)
// gives mime data without a single format.
QMimeData* offered(Offer offer)
{
    auto* data = new QMimeData;
    switch (offer) {
    case Offer::nothing:
        break;
    case Offer::imageOnly:
        data->setImageData(QImage(4, 4, QImage::Format_RGB32));
        break;
    case Offer::plainText:
        data->setText(QStringLiteral("12"));
        break;
    case Offer::markdownFirst:
        data->setData(QStringLiteral("text/markdown"), "**1**2");
        data->setText(QStringLiteral("**1**2"));
        break;
    }
    return data;
}

// What became of an entry of a box's context menu that a test chose.
enum class MenuEntry { noMenu, missing, disabled, chosen };

// Opens the context menu of `target` at the caret, as the menu key does, and clicks the
// entry whose object name is `name` if it is enabled; otherwise closes the menu.
MenuEntry chooseFromContextMenu(EditBox* target, const QString& name)
{
    const QPoint at = target->cursorRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return MenuEntry::noMenu;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == name)
            chosen = action;
    if (!chosen || !chosen->isEnabled()) {
        menu->close();
        return chosen ? MenuEntry::disabled : MenuEntry::missing;
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    return MenuEntry::chosen;
}

// Brings `data` into `target` by `way`, as the user would; the clipboard gets `data`
// except for a drop, which brings it itself.
void bringIn(EditBox* target, WayIn way, QMimeData* data)
{
    switch (way) {
    case WayIn::ctrlV:
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        break;
    case WayIn::shiftInsert:
        QApplication::clipboard()->setMimeData(data);
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case WayIn::contextMenu: {
        QApplication::clipboard()->setMimeData(data);
        const MenuEntry paste = chooseFromContextMenu(target, QStringLiteral("edit-paste"));
        QVERIFY(paste == MenuEntry::chosen || paste == MenuEntry::disabled);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        break;
    }
    case WayIn::drop: {
        QWidget* viewport = target->viewport();
        const QPointF at(1, viewport->height() / 2);  // before the first character
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        delete data;
        break;
    }
    }
}

// How a test gives a box a command: by its keys, or from the box's context menu.
enum class CommandWay { keys, menu };

// Gives `target` the command that its context menu names `name` ("select-all",
// "edit-copy", "edit-cut", "edit-delete", "edit-undo", "edit-redo"); false when the menu
// lacks it or has it disabled.
bool give(EditBox* target, CommandWay way, const char* name)
{
    const QString command = QString::fromLatin1(name);
    if (way == CommandWay::keys) {
        if (command == u"edit-delete") {
            QTest::keyClick(target, Qt::Key_Backspace);
            return true;
        }
        const QKeySequence::StandardKey key = command == u"select-all"  ? QKeySequence::SelectAll
                                              : command == u"edit-copy" ? QKeySequence::Copy
                                              : command == u"edit-cut"  ? QKeySequence::Cut
                                              : command == u"edit-undo" ? QKeySequence::Undo
                                                                        : QKeySequence::Redo;
        QTest::keySequence(target, QKeySequence::keyBindings(key).constFirst());
        return true;
    }
    const bool given = chooseFromContextMenu(target, command) == MenuEntry::chosen;
    return QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }) && given;
}

// One key press as a platform delivers it: the key, the modifiers held, the text it types.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
using KeyPresses = QList<KeyPress>;

void press(QWidget* target, const KeyPress& key)
{
    QKeyEvent down(QEvent::KeyPress, key.key, key.modifiers, key.text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key.key, key.modifiers, key.text);
    QApplication::sendEvent(target, &up);
}

// Whether the picture has a pixel of the selection's highlight colour.
bool showsHighlight(const QImage& image, const QColor& highlight)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == highlight)
                return true;
    return false;
}

// The text selected in the box, from its whole text.
QString selectedIn(const EditBox* box)
{
    const qsizetype anchor = box->anchorPosition();
    const qsizetype caret = box->caretPosition();
    return box->wholeText().mid(std::min(anchor, caret), std::abs(caret - anchor));
}

// The middle of the character at `position` of the box's whole text, in its viewport;
// the character must lie in the window of the text that the box lays out.
QPoint middleOfCharacter(const EditBox* box, qsizetype position)
{
    const QRect before = box->cursorRectAt(position);
    const QRect after = box->cursorRectAt(position + 1);
    // The next character may stand on the next line.
    const int right = after.top() == before.top() ? after.left() : before.left() + 4;
    return {(before.left() + right) / 2, before.center().y()};
}

}  // namespace

Q_DECLARE_METATYPE(corvane::TextSpan)
Q_DECLARE_METATYPE(WayIn)
Q_DECLARE_METATYPE(KeyPresses)
Q_DECLARE_METATYPE(Offer)
Q_DECLARE_METATYPE(CommandWay)

class EditBoxTest : public QObject, protected corvane::test::WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boxesAreBlackOnWhite();
    void selectionShownOnlyWithFocus();

    void typing_data();
    void typing();
    void keysWithModifiersTypeJudgedText_data();
    void keysWithModifiersTypeJudgedText();
    void inputMethodCommit_data();
    void inputMethodCommit();
    void pasting_data();
    void pasting();
    void pasteAndDropTakeTextOnly_data();
    void pasteAndDropTakeTextOnly();
    void longTextFillsTheFirstLine_data();
    void longTextFillsTheFirstLine();
    void enterInsertsLineBreakUntilLeft();
    void leavingPutsCaretAtSelectionStart_data();
    void leavingPutsCaretAtSelectionStart();
    void leavingByDeactivationAndFocusRestored();
    void readOnlyBoxes_data();
    void readOnlyBoxes();
    void setBoxTextStoresTextAsGiven_data();
    void setBoxTextStoresTextAsGiven();
    void hugePasteStaysUsable_data();
    void hugePasteStaysUsable();
    void longTextCommandsTakeWholeText_data();
    void longTextCommandsTakeWholeText();
    void longTextEditsAcrossWindows();
    void longTextSlotsByNameTakeWholeText();
    void longTextTypingStaysInOneWindow_data();
    void longTextTypingStaysInOneWindow();
    void doubleClickSelectsRun_data();
    void doubleClickSelectsRun();
    void doubleClickInLongTextSelectsRun_data();
    void doubleClickInLongTextSelectsRun();
    void dragAfterDoubleClickExtendsByRuns();

private:
    QPoint inWindow(const EditBox* target, qsizetype position) const;
};

void EditBoxTest::initTestCase()
{
    // Closing a window in one test must not end the test program.
    QApplication::setQuitOnLastWindowClosed(false);
}

void EditBoxTest::init() { QVERIFY(openWindow()); }

void EditBoxTest::cleanup() { m_window.reset(); }

void EditBoxTest::boxesAreBlackOnWhite()
{
    corvane::setBoxText(*box("编辑框6"), "1000");
    for (const char* name : {"编辑框1", "编辑框6"}) {  // an input box and a read-only one
        const QImage image = box(name)->grab().toImage();
        // The blank right part of the box is white, and the text is drawn in black.
        QCOMPARE(image.pixelColor(image.width() - 6, image.height() / 2), QColor(Qt::white));
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 4; x < image.width() / 2; ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        QVERIFY2(darkest < 40, name);
    }
}

void EditBoxTest::selectionShownOnlyWithFocus()
{
    EditBox* premium = box("编辑框1");
    QVERIFY(focusOn(premium));
    QTest::keyClick(premium, Qt::Key_A, Qt::ControlModifier);
    const QColor highlight = premium->palette().color(QPalette::Active, QPalette::Highlight);
    QVERIFY(showsHighlight(premium->grab().toImage(), highlight));
    QVERIFY(leave(premium));
    QVERIFY(premium->hasSelection());  // kept, only not shown
    QVERIFY(!showsHighlight(premium->grab().toImage(), highlight));
}

void EditBoxTest::typing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterLeaving");

    auto row = [](const char* rowName, const char* name, const QString& keys, const char* typed,
                  const char* afterLeaving) {
        QTest::newRow(rowName) << u8(name) << keys << u8(typed) << u8(afterLeaving);
    };
    row("integer: unchanged", "编辑框1", "1000", "1000", "1000");
    row("integer: leading zeros", "编辑框1", "007", "007", "7");
    row("integer: minus inside", "编辑框1", "12-3", "12-3", "12");
    row("integer: zero", "编辑框1", "0", "0", "");
    row("integer: minus zero", "编辑框2", "-0", "-0", "");
    row("integer: minus alone", "编辑框2", "-", "-", "");
    row("integer: two minus signs", "编辑框2", "--5", "--5", "");
    row("integer: clamped high", "编辑框1", "3000000000", "3000000000", "2147483647");
    row("integer: clamped low", "编辑框2", "-3000000000", "-3000000000", "-2147483648");
    row("integer: wraps at 2^63", "编辑框1", "9223372036854775808", "9223372036854775808",
        "-2147483648");
    row("integer: a + e , space dropped", "编辑框1", "1a+e, 2", "12", "12");
    row("integer: full stop dropped", "编辑框2", "1.5", "15", "15");
    row("real: unchanged", "编辑框3", "24.93", "24.93", "24.93");
    row("real: six digits", "编辑框3", "24.931234", "24.931234", "24.9312");
    row("real: rounded", "编辑框4", "0.123456789", "0.123456789", "0.123457");
    row("real: exponent form", "编辑框3", "1234567", "1234567", "1.23457e+006");
    row("real: 1e8", "编辑框4", "100000000", "100000000", "1e+008");
    row("real: 1e-7", "编辑框3", "0.0000001", "0.0000001", "1e-007");
    row("real: no leading digit", "编辑框4", "-.5", "-.5", "-0.5");
    row("real: two full stops", "编辑框3", "1.2.3", "1.2.3", "1.2");
    row("real: trailing minus", "编辑框4", "5-", "5-", "5");
    row("real: full stop alone", "编辑框3", ".", ".", "");
    row("real: minus zero", "编辑框4", "-0", "-0", "");
    row("real: exponent letter dropped", "编辑框3", "1e5", "15", "15");
    row("real: a + , space dropped", "编辑框4", "2a+, .8", "2.8", "2.8");
    const QString huge = QStringLiteral("1") + QString(39, QLatin1Char('0'));
    row("real: beyond the Single range", "编辑框3", huge, qPrintable(huge), "1.#INF");
}

void EditBoxTest::typing()
{
    QFETCH(QString, name);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(QString, afterLeaving);

    EditBox* target = m_window->findChild<EditBox*>(name);
    QVERIFY(replaceText(target, keys));
    QCOMPARE(textOf(target), typed);  // nothing is rewritten while the box has the focus
    QVERIFY(leave(target));
    QCOMPARE(textOf(target), afterLeaving);
}

void EditBoxTest::keysWithModifiersTypeJudgedText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<KeyPresses>("keys");  // pressed after "5" has been typed
    QTest::addColumn<QString>("typed");

    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const KeyPress altGrFullStop{Qt::Key_Period, ctrlAlt, u8(".")};
    const KeyPress altGrPlus{Qt::Key_Plus, ctrlAlt | Qt::ShiftModifier, u8("+")};
    const KeyPress altGrEuro{Qt::Key_E, ctrlAlt, u8("€")};
    const KeyPress altGrSeven{Qt::Key_7, ctrlAlt, u8("7")};

    // AltGr is Ctrl+Alt on Windows; many layouts type characters with it.
    QTest::newRow("integer: AltGr full stop and plus dropped")
        << u8("编辑框1") << KeyPresses{altGrFullStop, altGrPlus} << u8("5");
    QTest::newRow("real: AltGr full stop kept, plus dropped")
        << u8("编辑框3") << KeyPresses{altGrFullStop, altGrPlus} << u8("5.");
    QTest::newRow("integer: AltGr letter dropped")
        << u8("编辑框2") << KeyPresses{altGrEuro} << u8("5");
    QTest::newRow("integer: AltGr digit kept")
        << u8("编辑框1") << KeyPresses{altGrSeven} << u8("57");
    QTest::newRow("integer: Alt letter dropped")
        << u8("编辑框1") << KeyPresses{{Qt::Key_A, Qt::AltModifier, u8("a")}} << u8("5");
    QTest::newRow("integer: Ctrl and keypad plus dropped")
        << u8("编辑框1") << KeyPresses{{Qt::Key_Plus, ctrl | Qt::KeypadModifier, u8("+")}}
        << u8("5");
    // Shortcuts go on working, whether the platform gives them control characters (X11,
    // Windows) or letters (Qt Test).
    QTest::newRow("Ctrl+A, Ctrl+X as control characters")
        << u8("编辑框1")
        << KeyPresses{{Qt::Key_A, ctrl, QString(QChar(0x01))},
                      {Qt::Key_X, ctrl, QString(QChar(0x18))}}
        << QString();
    QTest::newRow("Ctrl+A, Ctrl+X as letters")
        << u8("编辑框3") << KeyPresses{{Qt::Key_A, ctrl, u8("a")}, {Qt::Key_X, ctrl, u8("x")}}
        << QString();
    QTest::newRow("Ctrl+Z undoes the typing")
        << u8("编辑框1") << KeyPresses{{Qt::Key_Z, ctrl, QString(QChar(0x1A))}} << QString();
    QTest::newRow("Ctrl+Shift+Left selects, nothing typed")
        << u8("编辑框1")
        << KeyPresses{{Qt::Key_Left, ctrl | Qt::ShiftModifier, QString()},
                      {Qt::Key_Period, ctrl | Qt::ShiftModifier, u8(">")}}
        << u8("5");
}

void EditBoxTest::keysWithModifiersTypeJudgedText()
{
    QFETCH(QString, name);
    QFETCH(KeyPresses, keys);
    QFETCH(QString, typed);

    EditBox* target = m_window->findChild<EditBox*>(name);
    QVERIFY(replaceText(target, u8("5")));
    for (const KeyPress& key : keys)
        press(target, key);
    QCOMPARE(textOf(target), typed);
}

void EditBoxTest::inputMethodCommit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("typed");

    QTest::newRow("integer: digits") << u8("编辑框1") << u8("12") << u8("12");
    QTest::newRow("integer: full-width digits") << u8("编辑框1") << u8("１２") << QString();
    QTest::newRow("integer: mixed widths") << u8("编辑框2") << u8("1２3") << u8("13");
    QTest::newRow("real: ideographic text") << u8("编辑框3") << u8("二点五") << QString();
    QTest::newRow("real: full-width full stop") << u8("编辑框4") << u8("2．5") << u8("25");
    QTest::newRow("real: ASCII number") << u8("编辑框3") << u8("-2.5") << u8("-2.5");
}

void EditBoxTest::inputMethodCommit()
{
    QFETCH(QString, name);
    QFETCH(QString, commit);
    QFETCH(QString, typed);

    EditBox* target = m_window->findChild<EditBox*>(name);
    QVERIFY(replaceText(target, QString()));
    QVERIFY(target->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent event;
    event.setCommitString(commit);
    QApplication::sendEvent(target, &event);
    QCOMPARE(textOf(target), typed);
}

void EditBoxTest::pasting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("afterLeaving");

    QTest::newRow("integer: wraps at 2^63")
        << u8("编辑框1") << u8("9223372036854775808") << u8("-2147483648");
    QTest::newRow("integer: decimal part") << u8("编辑框1") << u8("12.9") << u8("12");
    QTest::newRow("integer: leading space") << u8("编辑框2") << u8(" 12") << u8("12");
    QTest::newRow("integer: full-width digits") << u8("编辑框1") << u8("１２") << QString();
    QTest::newRow("integer: two lines") << u8("编辑框2") << u8("10\n00") << u8("10");
    QTest::newRow("integer: letters") << u8("编辑框1") << u8("abc") << QString();
    QTest::newRow("real: exponent") << u8("编辑框3") << u8("1e5") << u8("100000");
    QTest::newRow("real: full-width digits") << u8("编辑框4") << u8("１２") << QString();
    QTest::newRow("real: sign, spaces, trailing text")
        << u8("编辑框3") << u8("  -2.5元") << u8("-2.5");
    QTest::newRow("real: two lines") << u8("编辑框4") << u8("3.5\r\n4") << u8("3.5");
}

void EditBoxTest::pasting()
{
    QFETCH(QString, name);
    QFETCH(QString, pasted);
    QFETCH(QString, afterLeaving);

    EditBox* target = m_window->findChild<EditBox*>(name);
    QApplication::clipboard()->setText(pasted);
    QVERIFY(replaceText(target, QString()));
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    // A paste is not filtered: the text is in the box as it was, line breaks as CR LF.
    QString expectedPasted = pasted;
    expectedPasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expectedPasted.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(textOf(target), expectedPasted);
    QVERIFY(leave(target));
    QCOMPARE(textOf(target), afterLeaving);
}

void EditBoxTest::pasteAndDropTakeTextOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<WayIn>("way");
    QTest::addColumn<Offer>("offer");
    QTest::addColumn<QString>("expected");  // the caret is at the start of "1000"

    const struct {
        const char* name;
        WayIn way;
    } ways[] = {{"Ctrl+V", WayIn::ctrlV},
                {"Shift+Insert", WayIn::shiftInsert},
                {"context menu", WayIn::contextMenu},
                {"drop", WayIn::drop}};
    const struct {
        const char* name;
        Offer offer;
        const char* expected;
    } offers[] = {{"nothing on the clipboard", Offer::nothing, "1000"},
                  {"an image only", Offer::imageOnly, "1000"},
                  {"text", Offer::plainText, "121000"},
                  {"Markdown offered first, taken as it stands", Offer::markdownFirst,
                   "**1**21000"}};
    for (const auto& way : ways) {
        for (const auto& offer : offers) {
            QTest::addRow("%s, %s", way.name, offer.name)
                << u8("编辑框1") << way.way << offer.offer << u8(offer.expected);
        }
    }
    QTest::newRow("read-only box, Ctrl+V, nothing on the clipboard")
        << u8("编辑框6") << WayIn::ctrlV << Offer::nothing << QString();
    QTest::newRow("read-only box, drop, text")
        << u8("编辑框6") << WayIn::drop << Offer::plainText << QString();
}

void EditBoxTest::pasteAndDropTakeTextOnly()
{
    QFETCH(QString, name);
    QFETCH(WayIn, way);
    QFETCH(Offer, offer);
    QFETCH(QString, expected);

    EditBox* target = m_window->findChild<EditBox*>(name);
    QVERIFY(focusOn(target));
    const QString before = textOf(target);
    bringIn(target, way, offered(offer));
    QCOMPARE(textOf(target), expected.isNull() ? before : expected);
    // The box goes on working.
    if (target->isInputBox()) {
        QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(target, u8("5"));
        QCOMPARE(textOf(target), (expected.isNull() ? before : expected) + u8("5"));
    }
}

void EditBoxTest::longTextFillsTheFirstLine_data()
{
    QTest::addColumn<QString>("input");  // typed into 编辑框3, which is then left
    QTest::addColumn<QString>("name");   // the box looked at
    QTest::addColumn<QString>("text");   // what it holds

    QTest::newRow("编辑框3: a number in exponent form")
        << u8("1234567") << u8("编辑框3") << u8("1.23457e+006");
    QTest::newRow("编辑框6: the result of that payout")
        << u8("1234567") << u8("编辑框6") << u8("1.48148e+008");
    QTest::newRow("编辑框3: a negative number in exponent form")
        << u8("-0.0000001234") << u8("编辑框3") << u8("-1.234e-007");
}

void EditBoxTest::longTextFillsTheFirstLine()
{
    QFETCH(QString, input);
    QFETCH(QString, name);
    QFETCH(QString, text);

    QVERIFY(replaceText(box("编辑框3"), input));
    NoticeCatcher catcher(*m_window, Dismissal::okButton);
    clickButton();  // leaves 编辑框3, and fills the results
    EditBox* target = box(qUtf8Printable(name));
    QCOMPARE(textOf(target), text);

    // A run without white space breaks at the character that no longer fits: the first
    // line shows as much of it as the width takes.
    const QTextLine firstLine = target->shownDocument().firstBlock().layout()->lineAt(0);
    const QString shown = text.left(firstLine.textLength());
    const QFontMetricsF metrics(target->font());
    QVERIFY2(shown.size() < text.size(), qPrintable(shown));
    QVERIFY2(metrics.horizontalAdvance(shown) <= firstLine.width(), qPrintable(shown));
    QVERIFY2(metrics.horizontalAdvance(text.left(shown.size() + 1)) > firstLine.width(),
             qPrintable(shown));
    QCOMPARE(target->verticalScrollBar()->value(), 0);
}

void EditBoxTest::enterInsertsLineBreakUntilLeft()
{
    EditBox* premium = box("编辑框1");
    pressOnFocus(Qt::Key_Tab);
    QTRY_VERIFY(premium->hasFocus());
    QTest::keyClick(premium, Qt::Key_End);
    QTest::keyClick(premium, Qt::Key_Return);
    QCOMPARE(textOf(premium), u8("1000\r\n"));
    // The caret is on the new, empty line, and that line is the one in view.
    QCOMPARE(premium->wholeText().left(premium->caretPosition()).count(QChar::ParagraphSeparator),
             1);
    QCOMPARE(premium->verticalScrollBar()->value(), 1);
    QVERIFY(premium->viewport()->rect().contains(premium->cursorRect()));

    QTest::keyClicks(premium, u8("00"));
    QTest::keyClick(premium, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(premium, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(textOf(premium), u8("1000\r\n00\r\n\r\n"));

    QVERIFY(leave(premium));
    QTRY_VERIFY(box("编辑框2")->hasFocus());
    QCOMPARE(textOf(premium), u8("1000"));
    QCOMPARE(premium->verticalScrollBar()->value(), 0);
}

void EditBoxTest::leavingPutsCaretAtSelectionStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("afterLeaving");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("selectionKept");
    QTest::addColumn<bool>("wraps");  // the rewritten text takes more than one line

    QTest::newRow("rewritten, caret inside")
        << u8("编辑框1") << u8("12-3") << 1 << 1 << u8("12") << 1 << false << false;
    QTest::newRow("rewritten, selection backwards")
        << u8("编辑框1") << u8("0070") << 3 << 1 << u8("70") << 1 << false << false;
    QTest::newRow("rewritten, caret beyond the new end")
        << u8("编辑框3") << u8("24.931234") << 9 << 9 << u8("24.9312") << 7 << false << false;
    QTest::newRow("rewritten to empty")
        << u8("编辑框2") << u8("-0") << 1 << 2 << QString() << 0 << false << false;
    QTest::newRow("unchanged, selection left alone")
        << u8("编辑框4") << u8("2.8") << 1 << 3 << u8("2.8") << 3 << true << false;
    // The caret lands on the second line; the box still shows the first.
    QTest::newRow("rewritten and wrapped, caret at the end")
        << u8("编辑框1") << u8("-3000000000") << 11 << 11 << u8("-2147483648") << 11 << false
        << true;
    QTest::newRow("rewritten and wrapped, caret inside the second line")
        << u8("编辑框3") << u8("1234567") << 7 << 7 << u8("1.23457e+006") << 7 << false << true;
}

void EditBoxTest::leavingPutsCaretAtSelectionStart()
{
    QFETCH(QString, name);
    QFETCH(QString, keys);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, afterLeaving);
    QFETCH(int, caret);
    QFETCH(bool, selectionKept);
    QFETCH(bool, wraps);

    EditBox* target = m_window->findChild<EditBox*>(name);
    QVERIFY(replaceText(target, keys));
    target->select(anchor, position);
    QVERIFY(leave(target));
    QCOMPARE(textOf(target), afterLeaving);
    QCOMPARE(target->caretPosition(), caret);
    QCOMPARE(target->hasSelection(), selectionKept);
    // Shown from its first line, whichever line the caret is on.
    const QTextLayout* layout = target->shownDocument().firstBlock().layout();
    QCOMPARE(layout->lineCount() > 1, wraps);
    QCOMPARE(target->verticalScrollBar()->value(), 0);
}

void EditBoxTest::leavingByDeactivationAndFocusRestored()
{
    EditBox* years = box("编辑框2");
    QVERIFY(replaceText(years, u8("007")));

    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE(textOf(years), u8("7"));

    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTRY_VERIFY(years->hasFocus());
}

void EditBoxTest::readOnlyBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("编辑框5") << u8("编辑框5");
    QTest::newRow("编辑框6") << u8("编辑框6");
    QTest::newRow("编辑框7") << u8("编辑框7");
}

void EditBoxTest::readOnlyBoxes()
{
    QFETCH(QString, name);
    EditBox* output = m_window->findChild<EditBox*>(name);
    const QString result = u8("62年11月");
    corvane::setBoxText(*output, result.toStdString());
    QVERIFY(focusOn(output));
    QVERIFY(output->textInteractionFlags() & Qt::TextSelectableByKeyboard);  // caret shown

    // Nothing the user does changes the text: typing, deleting, Enter, pasting, cutting.
    QApplication::clipboard()->setText(u8("99"));
    QTest::keyClicks(output, u8("12a-."));
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return})
        QTest::keyClick(output, key);
    QTest::keyClick(output, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(output, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(output, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(textOf(output), result);

    // It can be selected from the keyboard and copied.
    QTest::keyClick(output, Qt::Key_End);
    QTest::keyClick(output, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(output->selectedText(), u8("月"));
    QTest::keyClick(output, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(output, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), result);

    // Leaving never rewrites it.
    corvane::setBoxText(*output, "007");
    QVERIFY(focusOn(button()));
    QCOMPARE(textOf(output), u8("007"));
}

void EditBoxTest::setBoxTextStoresTextAsGiven_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("input box, no number") << u8("编辑框1") << QByteArray("abc");
    QTest::newRow("input box, empty") << u8("编辑框3") << QByteArray();
    QTest::newRow("read-only box, three lines") << u8("编辑框6") << QByteArray("1\r\n2\r\n3");
    QTest::newRow("hidden box, long text")
        << u8("编辑框8") << QByteArray("755*24.93+2.99671=18825.14710283 and more and more text");
    QTest::newRow("no-break space kept") << u8("编辑框5")
                                         << QByteArray(
                                                "1\xC2\xA0"
                                                "2");
}

void EditBoxTest::setBoxTextStoresTextAsGiven()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    EditBox* target = m_window->findChild<EditBox*>(name);
    corvane::setBoxText(*target, text.toStdString());
    QCOMPARE(QByteArray::fromStdString(corvane::getBoxText(*target)), text);
    // Shown from the first line, caret at the start.
    QCOMPARE(target->verticalScrollBar()->value(), 0);
    QCOMPARE(target->caretPosition(), 0);
}

// Texts of a few hundred thousand characters, pasted the way a user pastes.
void EditBoxTest::hugePasteStaysUsable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("rewritten");

    const int n = 300'000;
    QTest::newRow("digits, real box")
        << u8("编辑框3") << QString(n, u'0') + u8("24.93") << u8("24.93");
    QTest::newRow("digits beyond the 32-bit range, integer box")
        << u8("编辑框1") << QString(n, u'0') + u8("3000000000") << u8("2147483647");
    QTest::newRow("one digit, then letters")
        << u8("编辑框2") << u8("7") + QString(n, u'x') << u8("7");
    QString fullWidth;
    for (int i = 0; i < n; ++i)
        fullWidth.append(QChar(0xFF10 + i % 10));
    QTest::newRow("full-width digits") << u8("编辑框4") << fullWidth << QString();
    QTest::newRow("line breaks") << u8("编辑框4") << u8("3.5") + QString(100'000, u'\n')
                                 << u8("3.5");
    QString mix = u8("-12.5e3 ");
    const QString pieces = u8("-12.5e3 ４２\u3000abc\n．x");
    for (int i = 0; mix.size() < n; ++i)
        mix.append(pieces.at((i * 7) % pieces.size()));
    QTest::newRow("a mix") << u8("编辑框3") << mix << u8("-12500");
}

void EditBoxTest::hugePasteStaysUsable()
{
    QFETCH(QString, name);
    QFETCH(QString, pasted);
    QFETCH(QString, rewritten);
    EditBox* target = box(qUtf8Printable(name));
    const auto caretInView = [target] {
        return target->viewport()->rect().intersects(target->cursorRect());
    };
    const auto caret = [target] { return target->caretPosition(); };

    QVERIFY(focusOn(target));
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QString stored = pasted;
    stored.replace(u'\n', u8("\r\n"));
    QCOMPARE(textOf(target), stored);
    QCOMPARE(caret(), pasted.size());
    QVERIFY(caretInView());

    // The caret goes to the start and down the lines, and stays in view.
    QTest::keyClick(target, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(caret(), 0);
    QVERIFY(caretInView());
    QTest::keyClick(target, Qt::Key_Down);
    const qsizetype secondLine = caret();
    QVERIFY(secondLine > 0);
    QVERIFY(caretInView());
    QTest::keyClick(target, Qt::Key_Up);
    QCOMPARE(caret(), 0);

    // A selection is copied as it stands, the whole text too.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), pasted.left(3));
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), pasted);

    // Typing at the end and taking it back, in view all along.
    QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(caret(), pasted.size());
    QVERIFY(caretInView());
    QTest::keyClick(target, Qt::Key_9);
    QCOMPARE(textOf(target), stored + u8("9"));
    QTest::keyClick(target, Qt::Key_Backspace);
    QCOMPARE(textOf(target), stored);

    // Leaving rewrites the text as for a short one, shown from its first line.
    QVERIFY(leave(target));
    QCOMPARE(textOf(target), rewritten);
    QCOMPARE(target->verticalScrollBar()->value(), 0);

    // A click then gives what the rewritten text typed by hand gives.
    NoticeCatcher catcher(*m_window, Dismissal::okButton);
    clickButton();
    const QStringList afterPaste = outputs();
    const int noticesAfterPaste = catcher.noticesSeen;
    QVERIFY(replaceText(target, rewritten));
    clickButton();
    QCOMPARE(outputs(), afterPaste);
    QCOMPARE(catcher.noticesSeen, 2 * noticesAfterPaste);
}

// The commands that work on the whole text take all of a text longer than the window that
// the box lays out, from the keys and from the context menu alike.
void EditBoxTest::longTextCommandsTakeWholeText_data()
{
    QTest::addColumn<CommandWay>("way");
    QTest::newRow("keys") << CommandWay::keys;
    QTest::newRow("context menu") << CommandWay::menu;
}

void EditBoxTest::longTextCommandsTakeWholeText()
{
    QFETCH(CommandWay, way);
    EditBox* target = box("编辑框3");
    QVERIFY(replaceText(target, u8("12")));
    QString pasted;
    for (int i = 0; i < 300'000; ++i)
        pasted.append(QChar(u'0' + i % 10));
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    const QString whole = u8("12") + pasted;
    QCOMPARE(textOf(target), whole);

    QVERIFY(give(target, way, "select-all"));
    QCOMPARE(target->anchorPosition(), 0);
    QCOMPARE(target->caretPosition(), whole.size());
    QVERIFY(give(target, way, "edit-copy"));
    QCOMPARE(QApplication::clipboard()->text(), whole);

    QVERIFY(give(target, way, "edit-delete"));
    QCOMPARE(textOf(target), QString());
    // Undo and redo step through the deletion and then the paste.
    QVERIFY(give(target, way, "edit-undo"));
    QCOMPARE(textOf(target), whole);
    QCOMPARE(target->anchorPosition(), 0);  // the selection as it was
    QVERIFY(give(target, way, "edit-redo"));
    QCOMPARE(textOf(target), QString());
    QVERIFY(give(target, way, "edit-undo"));
    QVERIFY(give(target, way, "edit-undo"));
    QCOMPARE(textOf(target), u8("12"));
    QVERIFY(give(target, way, "edit-redo"));
    QCOMPARE(textOf(target), whole);

    QApplication::clipboard()->clear();
    QVERIFY(give(target, way, "select-all"));
    QVERIFY(give(target, way, "edit-cut"));
    QCOMPARE(QApplication::clipboard()->text(), whole);
    QCOMPARE(textOf(target), QString());
}

// Edits made in one window and then another, a selection reaching beyond the window and
// typing over it; undo takes them back one by one, and the caret stays in view.
void EditBoxTest::longTextEditsAcrossWindows()
{
    EditBox* target = box("编辑框3");
    QVERIFY(replaceText(target, QString()));
    QString text;
    for (int i = 0; i < 100'000; ++i)
        text.append(QChar(u'0' + i % 10));
    QApplication::clipboard()->setText(text);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    const QString pasted = text;
    const auto caretInView = [target] {
        return target->viewport()->rect().intersects(target->cursorRect());
    };

    target->placeCaret(24'000);
    QTest::keyClick(target, Qt::Key_5);
    text.insert(24'000, u'5');
    // Near the end of the window laid out now, and on to the right until the window moves.
    target->placeCaret(36'000);
    for (int i = 0; i < 300; ++i) {
        QTest::keyClick(target, Qt::Key_Right);
        QVERIFY(caretInView());
    }
    QCOMPARE(target->caretPosition(), 36'300);
    QTest::keyClick(target, Qt::Key_6);
    text.insert(36'300, u'6');
    QCOMPARE(textOf(target), text);
    const QString withBoth = text;

    // From here to the start of the text: the selection reaches beyond any window.
    QTest::keyClick(target, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(target->caretPosition(), 0);
    QCOMPARE(target->anchorPosition(), 36'301);
    QVERIFY(caretInView());
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text.left(36'301));
    QTest::keyClick(target, Qt::Key_8);
    text = u8("8") + text.mid(36'301);
    QCOMPARE(textOf(target), text);

    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(target), text.mid(1));
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(target), withBoth);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(target), QString(pasted).insert(24'000, u'5'));
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(target), pasted);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(target), QString());
    QTest::keySequence(target, QKeySequence::keyBindings(QKeySequence::Redo).constFirst());
    QCOMPARE(textOf(target), pasted);
}

// The box's slots that share the text control's names (select all, cut, undo, redo) are
// the ones a call by name reaches, and they take the whole text too.
void EditBoxTest::longTextSlotsByNameTakeWholeText()
{
    EditBox* target = box("编辑框3");
    QVERIFY(replaceText(target, QString()));
    const QString text(100'000, u'7');
    corvane::setBoxText(*target, text.toStdString());
    QVERIFY(focusOn(target));
    QVERIFY(QMetaObject::invokeMethod(target, "selectAll"));
    QCOMPARE(target->anchorPosition(), 0);
    QCOMPARE(target->caretPosition(), text.size());
    QApplication::clipboard()->clear();
    QVERIFY(QMetaObject::invokeMethod(target, "cut"));
    QCOMPARE(QApplication::clipboard()->text(), text);
    QCOMPARE(textOf(target), QString());
    QVERIFY(QMetaObject::invokeMethod(target, "undo"));
    QCOMPARE(textOf(target), text);
    QVERIFY(QMetaObject::invokeMethod(target, "redo"));
    QCOMPARE(textOf(target), QString());
}

// Keys typed one after another, near the end of a long text, go into one window: the
// text control takes them back in one step, as in a short text.
void EditBoxTest::longTextTypingStaysInOneWindow_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::newRow("one long line") << QString(100'000, u'7');
    QTest::newRow("line breaks") << QString(100'000, u'\n');
    QString lines;
    for (int i = 0; i < 100'000; ++i)
        lines.append(i % 10 == 9 ? QChar(u'\n') : QChar(u'1'));
    QTest::newRow("short lines") << lines;
}

void EditBoxTest::longTextTypingStaysInOneWindow()
{
    QFETCH(QString, pasted);
    EditBox* target = box("编辑框4");
    QVERIFY(replaceText(target, QString()));
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QString stored = pasted;
    stored.replace(u'\n', u8("\r\n"));
    QTest::keyClicks(target, u8("123"));
    QCOMPARE(textOf(target), stored + u8("123"));
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(textOf(target), stored);
}

// Where the character at `position` of the box is, in the window; it must be in view.
QPoint EditBoxTest::inWindow(const EditBox* target, qsizetype position) const
{
    const QPoint inViewport = middleOfCharacter(target, position);
    if (!target->viewport()->rect().contains(inViewport))
        return {-1, -1};
    return target->viewport()->mapTo(m_window.get(), inViewport);
}

// A double-click selects the whole run of characters between white space under the
// mouse, the figures the window writes included; Ctrl+C copies it.
void EditBoxTest::doubleClickSelectsRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("clicked");  // the character double-clicked
    QTest::addColumn<QString>("selected");

    const QString total = u8("18822.2");
    QTest::newRow("共领取金额, on a digit before the full stop")
        << u8("编辑框6") << total << qsizetype(1) << total;
    QTest::newRow("共领取金额, on the full stop")
        << u8("编辑框6") << total << qsizetype(5) << total;
    QTest::newRow("共领取金额, on the last digit")
        << u8("编辑框6") << total << qsizetype(6) << total;
    QTest::newRow("剩余金额, an infinity")
        << u8("编辑框7") << u8("-1.#INF") << qsizetype(3) << u8("-1.#INF");
    QTest::newRow("回本时间, Chinese characters")
        << u8("编辑框5") << u8("62年11月") << qsizetype(2) << u8("62年11月");
    const QString equation = u8("755*24.93+2.99671=18825.14710283");
    QTest::newRow("a long figure wrapped over lines")
        << u8("编辑框6") << equation << qsizetype(4) << equation;
    QTest::newRow("an input box, 24.93")
        << u8("编辑框3") << u8("24.93") << qsizetype(0) << u8("24.93");
    QTest::newRow("an input box, a real value written with an exponent")
        << u8("编辑框4") << u8("1e-007") << qsizetype(2) << u8("1e-007");
    // Pasted texts: white space ends a run.
    QTest::newRow("the second of two runs")
        << u8("编辑框1") << u8("12 345") << qsizetype(4) << u8("345");
    QTest::newRow("before an ideographic space")
        << u8("编辑框3") << u8("1.5\u30002.5") << qsizetype(0) << u8("1.5");
    QTest::newRow("the first line of two")
        << u8("编辑框2") << u8("10\r\n00") << qsizetype(1) << u8("10");
    QTest::newRow("between two spaces: nothing")
        << u8("编辑框1") << u8("1   2") << qsizetype(2) << QString();
}

void EditBoxTest::doubleClickSelectsRun()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(qsizetype, clicked);
    QFETCH(QString, selected);
    EditBox* target = box(qUtf8Printable(name));
    corvane::setBoxText(*target, text.toStdString());
    const QPoint at = inWindow(target, clicked);
    QVERIFY2(at.x() >= 0, "the character is not in view");

    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(selectedIn(target), selected);
    QVERIFY(target->hasFocus());
    if (selected.isEmpty())
        return;
    QApplication::clipboard()->clear();
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), selected);
}

// In a text longer than the window that the box lays out, a run is selected whole
// wherever it lies: inside the window, or reaching beyond it on either side (then the
// caret goes to the run's end, and the window with it).
void EditBoxTest::doubleClickInLongTextSelectsRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("caret");  // where the window is laid out
    QTest::addColumn<TextSpan>("run");     // the run around the caret, in the whole text

    const QString ones(50'000, u'1');
    QTest::newRow("a figure inside the window")
        << ones + u8("\r\n18822.2\r\n") + ones << qsizetype(50'001) << TextSpan{50'001, 50'008};
    QString digits;
    for (int i = 0; i < 100'000; ++i)
        digits.append(QChar(u'0' + i % 10));
    QTest::newRow("a run beyond both edges of the window")
        << digits << qsizetype(50'000) << TextSpan{0, 100'000};
    QTest::newRow("a run beyond the window's end")
        << u8("1 ") + digits << qsizetype(2) << TextSpan{2, 100'002};
    QTest::newRow("a run beyond the window's start")
        << digits + u8(" 1") << qsizetype(99'999) << TextSpan{0, 100'000};
}

void EditBoxTest::doubleClickInLongTextSelectsRun()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, caret);
    QFETCH(TextSpan, run);
    EditBox* target = box("编辑框6");
    corvane::setBoxText(*target, text.toStdString());
    target->placeCaret(caret);
    const QPoint at = inWindow(target, caret);
    QVERIFY2(at.x() >= 0, "the character is not in view");

    QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(target->anchorPosition(), run.start);
    QCOMPARE(target->caretPosition(), run.end);
    QVERIFY(target->viewport()->rect().intersects(target->cursorRect()));
    QApplication::clipboard()->clear();
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    const QString whole = target->wholeText();
    QCOMPARE(QApplication::clipboard()->text(), whole.mid(run.start, run.end - run.start));
}

// With the button held after a double-click, the selection grows and shrinks by whole
// runs; a third click selects the line.
void EditBoxTest::dragAfterDoubleClickExtendsByRuns()
{
    EditBox* target = box("编辑框3");
    corvane::setBoxText(*target, "1 2.5 3");
    QWindow* handle = m_window->windowHandle();
    const QPoint fullStop = inWindow(target, 3);
    const QPoint three = inWindow(target, 6);
    const QPoint one = inWindow(target, 0);
    for (const QPoint& at : {fullStop, three, one})
        QVERIFY2(at.x() >= 0, "a character is not in view");

    // A double-click that stays pressed: QTest moves its clock on after a release so as
    // not to make a double-click by chance; it is set back to make one here.
    QTest::mouseClick(handle, Qt::LeftButton, {}, fullStop);
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mousePress(handle, Qt::LeftButton, {}, fullStop);
    QCOMPARE(selectedIn(target), u8("2.5"));
    QTest::mouseMove(handle, three);
    QCOMPARE(selectedIn(target), u8("2.5 3"));
    QCOMPARE(target->caretPosition(), 7);
    QTest::mouseMove(handle, one);
    QCOMPARE(selectedIn(target), u8("1 2.5"));
    QCOMPARE(target->caretPosition(), 0);
    QTest::mouseMove(handle, fullStop);
    QCOMPARE(selectedIn(target), u8("2.5"));
    QTest::mouseMove(handle, one);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, one);
    QCOMPARE(selectedIn(target), u8("1 2.5"));

    // A move after the button is let go selects nothing more.
    QTest::mouseMove(handle, three);
    QCOMPARE(selectedIn(target), u8("1 2.5"));

    // Three clicks select the line.
    QTest::mouseDClick(handle, Qt::LeftButton, {}, fullStop);
    QCOMPARE(selectedIn(target), u8("2.5"));
    QTest::mouseClick(handle, Qt::LeftButton, {}, fullStop);
    QCOMPARE(selectedIn(target), u8("1 2.5 3"));
}

QTEST_MAIN(EditBoxTest)
#include "ui_edit_box_test.moc"
