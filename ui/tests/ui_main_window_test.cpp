// The main window on the offscreen platform: its controls, the tab order, Enter and Esc,
// the click and the notice. The input boxes themselves are tested in ui_edit_box_test.
#include "edit_box.h"
#include "main_window.h"
#include "notice.h"
#include "window_controls.h"
#include "window_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using corvane::EditBox;
using corvane::MainWindow;
using corvane::test::Dismissal;
using corvane::test::NoticeCatcher;
using corvane::test::textOf;
using corvane::test::u8;

namespace {

// Counts the close requests that reach a window.
class CloseRequests : public QObject {
public:
    // Number of QEvent::Close events seen since the filter was installed; escapeCloses requires
    // exactly one for a single Esc press.
    int count = 0;

protected:
    // Observes without consuming: returning false lets every event, the close included, go on to
    // the window, so the window still closes and the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Close ? 1 : 0;
        return false;
    }
};

// The sizes a window is given, in order.
class ResizesSeen : public QObject {
public:
    // Each Resize event's new size is appended in arrival order, so a test can show that a size
    // imposed from outside really reached the window before the window put its own size back.
    QList<QSize> sizes;

protected:
    // Returning false leaves the resize to reach the window, so the window's own handling still
    // runs and can revert it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            sizes << static_cast<QResizeEvent*>(event)->size();
        return false;
    }
};

}  // namespace

// QTest::addColumn<Dismissal> and QFETCH in notice_data and notice need the type declared as a
// metatype.
Q_DECLARE_METATYPE(Dismissal)

class MainWindowTest : public QObject, protected corvane::test::WindowFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls initTestCase once before everything, and init and cleanup around each test
    // function and each data row, so every row starts with a newly opened window.
    void init();
    void cleanup();

    void window();
    void maximizeAndRestore();
    // A function ending in _data fills a table of rows; the function of the same name then runs
    // once per row, and QFETCH reads the columns by name.
    void otherSizesRefused_data();
    void otherSizesRefused();
    void controlTable_data();
    void controlTable();
    void controls_data();
    void controls();

    void tabOrder_data();
    void tabOrder();
    void tabKeepsCaretAndSelectsNothing();
    void enterElsewhereDoesNothing_data();
    void enterElsewhereDoesNothing();
    void escapeCloses_data();
    void escapeCloses();
    void keysWithModifiersAreLeftToControls_data();
    void keysWithModifiersAreLeftToControls();

    void spaceAtStartComputesDefaults();
    void click_data();
    void click();
    void notice_data();
    void notice();
    void clickAgainRecomputesFromCurrentInputs();
};

void MainWindowTest::initTestCase()
{
    // Closing a window in one test must not end the test program.
    QApplication::setQuitOnLastWindowClosed(false);
}

// QVERIFY inside init fails the current test if the window cannot be opened, so no test body runs
// without a window.
void MainWindowTest::init() { QVERIFY(openWindow()); }

// Releasing the window after each function or row keeps focus, typed text and geometry from
// carrying into the next one; init opens a new window.
void MainWindowTest::cleanup() { m_window.reset(); }

// Checks the outer and client sizes, the centred placement, the title-bar hints, the icon, the
// control counts and where focus starts.
void MainWindowTest::window()
{
    // The offscreen platform draws a frame of its own: the client area is what the
    // frame leaves of the outer size, and it holds the controls.
    QCOMPARE(m_window->frameGeometry().size(), QSize(407, 314));
    // Each margin is how far the frame edge lies beyond the client edge on that side; right() and
    // bottom() are both inclusive, so the right and bottom differences come out in the same sense
    // as left and top.
    const QMargins frame(m_window->geometry().left() - m_window->frameGeometry().left(),
                         m_window->geometry().top() - m_window->frameGeometry().top(),
                         m_window->frameGeometry().right() - m_window->geometry().right(),
                         m_window->frameGeometry().bottom() - m_window->geometry().bottom());
    // The client size is the outer 407 by 314 less the frame; with margins of 2 at the sides and
    // bottom and 20 at the top, for example, it would be 403 by 292.
    QCOMPARE(m_window->size(),
             QSize(407 - frame.left() - frame.right(), 314 - frame.top() - frame.bottom()));
    // A lower bound whatever frame is drawn: the table's controls reach x 392 (编辑框8 at 208 plus
    // 184) and y 272 (the button at 232 plus 40).
    QVERIFY(m_window->width() >= 392 && m_window->height() >= 272);
    // Centring uses integer division on the primary screen's full geometry; a 1024 by 768 screen,
    // for example, puts the frame's top left at (308, 227).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(m_window->frameGeometry().topLeft(),
             QPoint((screen.width() - 407) / 2, (screen.height() - 314) / 2));

    QCOMPARE(m_window->windowTitle(), QString());
    // The window must be a plain top-level window with all five title-bar hints, maximize
    // included, and must not be kept on top.
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags.testFlag(Qt::Window));
    for (const Qt::WindowType hint :
         {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
          Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY(flags.testFlag(hint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    // Pixmaps are requested at a small and a large size, so an icon that exists but draws nothing
    // at either size fails.
    const QIcon icon = m_window->windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(!icon.pixmap(16, 16).isNull());
    QVERIFY(!icon.pixmap(48, 48).isNull());

    // Seventeen controls, and no other window at start.
    QCOMPARE(m_window->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 8);
    QCOMPARE(m_window->findChildren<EditBox*>(QString(), Qt::FindDirectChildrenOnly).size(), 8);
    QCOMPARE(m_window->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // Counts visible top-level widgets, so any second window shown at start, such as the notice,
    // fails the test.
    int shownWindows = 0;
    for (const QWidget* topLevel : QApplication::topLevelWidgets())
        shownWindows += topLevel->isVisible() ? 1 : 0;
    QCOMPARE(shownWindows, 1);
    // Focus starts on the button and not on an input box; tabOrder and
    // spaceAtStartComputesDefaults start from there.
    QVERIFY(button()->hasFocus());
}

// A maximize must keep every control in place and fill the extra area with the background; the
// restore must bring back both the client and the frame geometry.
void MainWindowTest::maximizeAndRestore()
{
    // Many X11 window managers (openbox among them) maximize only a window that they may
    // resize: equal minimum and maximum sizes would leave the maximize button dead.
    QVERIFY(m_window->minimumSize() != m_window->maximumSize());

    // Moved by its title bar first: restoring brings it back there.
    m_window->windowHandle()->setFramePosition(QPoint(40, 30));
    // Polled because the move goes through the platform; the frame keeps its 407 by 314 size at
    // the new spot.
    QTRY_COMPARE(m_window->frameGeometry(), QRect(40, 30, 407, 314));
    const QRect normalGeometry = m_window->geometry();
    // Geometry of every descendant widget in findChildren order, recorded before maximizing so the
    // same list can be compared afterwards.
    QList<QRect> controlsBefore;
    for (const QWidget* control : m_window->findChildren<QWidget*>())
        controlsBefore << control->geometry();

    m_window->showMaximized();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Width above 600 confirms that the maximized size has been applied and not just the state
    // flag set.
    QTRY_VERIFY(m_window->isMaximized() && m_window->width() > 600);
    // Given a moment to refuse the size, it keeps it.
    QTest::qWait(300);
    QVERIFY(m_window->isMaximized());
    // The frame exactly fills the available area, which leaves out any space the screen reserves.
    QCOMPARE(m_window->frameGeometry().size(), available.size());
    QList<QRect> controlsMaximized;
    for (const QWidget* control : m_window->findChildren<QWidget*>())
        controlsMaximized << control->geometry();
    // The controls sit at fixed positions, so the larger client area leaves every rectangle
    // unchanged.
    QCOMPARE(controlsMaximized, controlsBefore);
    // The extra space shows the background colour.
    const QImage picture = m_window->grab().toImage();
    // The background sample at (200, 222) lies between the bottom row of boxes, which ends at y
    // 208, and the button, which starts at y 232.
    const QColor background = picture.pixelColor(200, 222);
    // Spots near the right edge, the bottom-right corner and the bottom edge of the maximized
    // picture must all match that sample.
    for (const QPoint& spot :
         {QPoint(picture.width() - 5, 10), QPoint(picture.width() - 5, picture.height() - 5),
          QPoint(10, picture.height() - 5)})
        QCOMPARE(picture.pixelColor(spot), background);

    m_window->showNormal();
    QTRY_VERIFY(!m_window->isMaximized());
    // The restore is judged on the client rectangle recorded before maximizing, then on the frame
    // at the moved position.
    QTRY_COMPARE(m_window->geometry(), normalGeometry);
    QCOMPARE(m_window->frameGeometry(), QRect(40, 30, 407, 314));
}

// Each row is a drag per edge: a positive margin moves that side outward and a negative one
// inward, as QRect::marginsAdded applies them.
void MainWindowTest::otherSizesRefused_data()
{
    QTest::addColumn<QMargins>("dragged");  // how far each edge of the frame is dragged out

    QTest::newRow("right and bottom edges out") << QMargins(0, 0, 80, 60);
    QTest::newRow("right edge in") << QMargins(0, 0, -50, 0);
    QTest::newRow("top left corner out") << QMargins(30, 20, 0, 0);
    QTest::newRow("left edge in, bottom out") << QMargins(-20, 0, 0, 40);
}

// A resize arrives through the QWindow as a window manager's would, and the widget must come back
// to the same frame and client rectangles.
void MainWindowTest::otherSizesRefused()
{
    QFETCH(QMargins, dragged);

    const QRect frame = m_window->frameGeometry();
    const QRect client = m_window->geometry();
    // The window system resizes the window, as a window manager does while an edge is
    // dragged; the window takes its own size back, where it stood.
    ResizesSeen resizes;
    // Installed before the resize, so the imposed size is recorded even though the window reverts
    // it.
    m_window->installEventFilter(&resizes);
    // The request is the client rectangle grown by the margins; the first row turns a 400 by 290
    // client into 480 by 350 with the top left unchanged.
    m_window->windowHandle()->setGeometry(client.marginsAdded(dragged));
    // Waiting until the imposed size arrives proves the resize happened, so the checks that follow
    // test a reversal and not a request that was never delivered.
    QTRY_VERIFY(resizes.sizes.contains(client.marginsAdded(dragged).size()));
    QTRY_COMPARE(m_window->frameGeometry(), frame);
    QCOMPARE(m_window->geometry(), client);
    // A refused resize must not leave the window marked as maximized.
    QVERIFY(!m_window->isMaximized());
}

// The table the window is built from, row by row against the window's design: the one
// place where the numbers are written out again, so that a slip in the table shows.
void MainWindowTest::controlTable_data()
{
    // index ties each row to its position in kWindowControls, so the rows here must follow the
    // table's order.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");  // edit boxes only
    QTest::addColumn<bool>("shown");

    using K = corvane::ControlKind;
    using M = corvane::InputMode;
    // Incremented by every row call, so after the last row it equals the number of rows written.
    int index = 0;
    // Enums go into the columns as int, and controlTable compares them as int the same way.
    auto row = [&index](const char* name, K kind, QRect rect, const char* text, M mode,
                        bool shown) {
        QTest::newRow(name) << index++ << int(kind) << rect << u8(text) << int(mode) << shown;
    };
    // Labels and the button have no input mode of their own; readOnly fills their mode column and
    // is compared with the table as it stands.
    const M none = M::readOnly;
    row("标签10", K::label, {128, 0, 192, 40}, "Corvane养老险计算器", none, true);
    row("标签1", K::label, {16, 64, 96, 24}, "年缴费金额（元）", none, true);
    row("编辑框1", K::editBox, {128, 64, 64, 24}, "1000", M::integerInput, true);
    row("标签7", K::label, {208, 64, 64, 24}, "回本时间", none, true);
    row("编辑框5", K::editBox, {312, 64, 72, 24}, "", M::readOnly, true);
    row("标签3", K::label, {16, 104, 96, 24}, "需缴费年限（年）", none, true);
    row("编辑框2", K::editBox, {128, 104, 64, 24}, "10", M::integerInput, true);
    row("标签6", K::label, {208, 104, 96, 24}, "共领取金额（元）", none, true);
    row("编辑框6", K::editBox, {312, 104, 72, 24}, "", M::readOnly, true);
    row("标签2", K::label, {16, 144, 96, 24}, "月返还金额（元）", none, true);
    row("编辑框3", K::editBox, {128, 144, 64, 24}, "24.93", M::realInput, true);
    row("标签5", K::label, {208, 144, 88, 24}, "剩余金额（元）", none, true);
    row("编辑框7", K::editBox, {312, 144, 72, 24}, "", M::readOnly, true);
    row("标签4", K::label, {16, 184, 88, 24}, "存款年利率（%）", none, true);
    row("编辑框4", K::editBox, {128, 184, 64, 24}, "2.8", M::realInput, true);
    // The only row with shown false; controls and spaceAtStartComputesDefaults expect this box to
    // stay hidden even when it holds the equation.
    row("编辑框8", K::editBox, {208, 184, 184, 24}, "", M::readOnly, false);
    row("按钮1", K::button, {152, 232, 88, 40}, "开始计算", none, true);
    // A QCOMPARE inside a _data function fails the test when the table gains or loses a row that
    // this list does not follow.
    QCOMPARE(std::size_t(index), corvane::kWindowControls.size());
}

void MainWindowTest::controlTable()
{
    QFETCH(int, index);
    QFETCH(int, kind);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(bool, shown);

    const corvane::ControlLayout& control = corvane::kWindowControls.at(std::size_t(index));
    // The row tag is the control's name, so the tag itself is checked against the table's name
    // field.
    QCOMPARE(u8(control.name), QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(int(control.kind), kind);
    QCOMPARE(control.rect, rect);
    QCOMPARE(u8(control.text), text);
    QCOMPARE(int(control.mode), mode);
    QCOMPARE(control.shown, shown);
}

// The window against the table it is built from.
void MainWindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("mode");  // edit boxes only

    // Built from the table itself: one row per entry, tagged with its name, so every entry is
    // checked against the live window.
    for (const corvane::ControlLayout& control : corvane::kWindowControls) {
        QTest::newRow(control.name) << u8(control.name) << control.rect << u8(control.text)
                                    << control.shown << int(control.mode);
    }
}

void MainWindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(int, mode);

    // Controls are found by object name, so each widget must carry its table name as its
    // objectName.
    QWidget* control = m_window->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), rect);
    // isVisible is true only for a shown widget inside a shown window, so 编辑框8 must report false
    // while the other controls report true.
    QCOMPARE(control->isVisible(), shown);
    QVERIFY(control->isEnabled());
    // Metrics of the control's own font, so the width checks use the face the control actually
    // draws with.
    const QFontMetrics metrics = control->fontMetrics();

    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
        // Compared exactly: the alignment must be left plus vertical centre, with no other flag.
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY(!label->wordWrap());
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // Nothing cut off, and the Chinese text has a face that draws it.
        QVERIFY2(metrics.horizontalAdvance(text) <= rect.width(),
                 qPrintable(QStringLiteral("%1 px").arg(metrics.horizontalAdvance(text))));
        QVERIFY(metrics.inFontUcs4(0x91D1));  // 金
    } else if (auto* edit = qobject_cast<EditBox*>(control)) {
        QCOMPARE(textOf(edit), text);
        QCOMPARE(int(edit->inputMode()), mode);
        // Tab focus must be part of the policy bitmask, or the box would drop out of the Tab chain
        // that tabOrder walks.
        QVERIFY(edit->focusPolicy() & Qt::TabFocus);
        QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // One whole line of text is in view, starting at the top left.
        const QRect caret = edit->cursorRect();
        QVERIFY2(edit->viewport()->rect().contains(caret), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                          .arg(caret.x())
                                                                          .arg(caret.y())
                                                                          .arg(caret.width())
                                                                          .arg(caret.height())));
        // The caret must be at least one font line high, so a full line is in view rather than a
        // clipped one.
        QVERIFY(caret.height() >= metrics.height());
        // At start the caret is at position 0 with nothing selected, even in boxes that hold
        // default text.
        QCOMPARE(edit->caretPosition(), 0);
        QVERIFY(!edit->hasSelection());
    } else if (auto* push = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(push->text(), text);
        // Neither default nor auto-default, so Return on other controls cannot press it;
        // enterElsewhereDoesNothing checks the same from the keyboard side.
        QVERIFY(!push->isDefault());
        QVERIFY(!push->autoDefault());
        // Strictly less than the button width, whereas a label may be filled exactly.
        QVERIFY(metrics.horizontalAdvance(text) < rect.width());
    } else {
        // Any control in the table that is not a label, an edit box or a push button fails here.
        QFAIL("unexpected kind of control");
    }
}

void MainWindowTest::tabOrder_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("visited");

    // Nine steps from the button: the four input boxes, the three read-only result boxes, the
    // button, then round to 编辑框1, so the wrap is checked too; hidden widgets take no focus, so
    // 编辑框8 never appears.
    const QStringList forward = {u8("编辑框1"), u8("编辑框2"), u8("编辑框3"),
                                 u8("编辑框4"), u8("编辑框5"), u8("编辑框6"),
                                 u8("编辑框7"), u8("按钮1"),   u8("编辑框1")};
    // Backward runs the same ring the other way, starting at 编辑框7 just before the button and
    // wrapping back to it.
    QStringList backward = {u8("编辑框7"), u8("编辑框6"), u8("编辑框5"),
                            u8("编辑框4"), u8("编辑框3"), u8("编辑框2"),
                            u8("编辑框1"), u8("按钮1"),   u8("编辑框7")};
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << forward;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << backward;
    // What X11 delivers for Shift+Tab.
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << backward;
}

void MainWindowTest::tabOrder()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, visited);

    // Every row starts with focus on the button, as after opening.
    QTRY_VERIFY(button()->hasFocus());
    // All box texts are recorded before the presses, to show afterwards that Tab inserted nothing.
    QStringList texts;
    for (EditBox* each : m_window->findChildren<EditBox*>())
        texts << textOf(each);
    for (const QString& name : visited) {
        pressOnFocus(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Polled before the next press, so each step of the order is confirmed in turn.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // Tab moves the focus only: it inserts nothing.
    QStringList textsAfter;
    for (EditBox* each : m_window->findChildren<EditBox*>())
        textsAfter << textOf(each);
    QCOMPARE(textsAfter, texts);
}

void MainWindowTest::tabKeepsCaretAndSelectsNothing()
{
    // 编辑框3 is the third Tab stop after the button, hence three presses.
    EditBox* payout = box("编辑框3");
    for (int i = 0; i < 3; ++i)
        pressOnFocus(Qt::Key_Tab);
    QTRY_VERIFY(payout->hasFocus());
    QCOMPARE(payout->caretPosition(), 0);  // the first time: at the start
    QVERIFY(!payout->hasSelection());
    // Two Right presses put the caret at 2 inside the default 24.93; that position must survive
    // leaving by Tab and coming back.
    QTest::keyClick(payout, Qt::Key_Right);
    QTest::keyClick(payout, Qt::Key_Right);
    pressOnFocus(Qt::Key_Tab);
    QTRY_VERIFY(box("编辑框4")->hasFocus());
    // Shift+Tab goes back one step, from 编辑框4 to 编辑框3.
    pressOnFocus(Qt::Key_Tab, Qt::ShiftModifier);
    QTRY_VERIFY(payout->hasFocus());
    QCOMPARE(payout->caretPosition(), 2);
    QVERIFY(!payout->hasSelection());
}

void MainWindowTest::enterElsewhereDoesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");

    // The button and the three read-only result boxes, each tried with Return and keypad Enter:
    // eight rows.
    for (const char* name : {"按钮1", "编辑框5", "编辑框6", "编辑框7"}) {
        QTest::addRow("%s: Return", name) << u8(name) << int(Qt::Key_Return);
        QTest::addRow("%s: keypad Enter", name) << u8(name) << int(Qt::Key_Enter);
    }
}

void MainWindowTest::enterElsewhereDoesNothing()
{
    QFETCH(QString, name);
    QFETCH(int, key);

    QWidget* control = m_window->findChild<QWidget*>(name);
    QVERIFY(focusOn(control));
    QSignalSpy clicks(button(), &QPushButton::clicked);
    const QStringList before = outputs();
    // Keypad Enter is sent with KeypadModifier, as a keypad delivers it; Return goes without a
    // modifier.
    QTest::keyClick(control, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // No click, focus unchanged and the results unchanged: the key had no effect at all.
    QCOMPARE(clicks.count(), 0);
    QVERIFY(control->hasFocus());
    QCOMPARE(outputs(), before);
    QVERIFY(m_window->isVisible());
}

void MainWindowTest::escapeCloses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");

    // One row with nothing typed for each focusable control: the button and the seven visible
    // boxes.
    for (const char* name :
         {"按钮1", "编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框5", "编辑框6", "编辑框7"})
        QTest::newRow(name) << u8(name) << QString();
    // Esc must close while a box holds half-typed text, and also after Return was typed into a
    // box.
    QTest::newRow("编辑框1 while edited") << u8("编辑框1") << u8("12-");
    QTest::newRow("编辑框3 after Enter") << u8("编辑框3") << u8("1\n");
}

void MainWindowTest::escapeCloses()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);

    QWidget* control = m_window->findChild<QWidget*>(name);
    QVERIFY(focusOn(control));
    for (const QChar c : typed)
        QTest::keyClick(control, c == QLatin1Char('\n') ? Qt::Key_Return : Qt::Key(c.unicode()));
    // Installed only after the typing, so only the close that Esc causes is counted.
    CloseRequests closeRequests;
    m_window->installEventFilter(&closeRequests);
    QTest::keyClick(control, Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(closeRequests.count, 1);  // asked to close, as by the close box
}

void MainWindowTest::keysWithModifiersAreLeftToControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // Esc, Tab and Return with any modifier must neither close the window, move focus nor click
    // the button.
    QTest::newRow("Shift+Esc in a box")
        << u8("编辑框1") << int(Qt::Key_Escape) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Esc on the button")
        << u8("按钮1") << int(Qt::Key_Escape) << int(Qt::ControlModifier);
    QTest::newRow("Alt+Esc in a read-only box")
        << u8("编辑框6") << int(Qt::Key_Escape) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Tab in a box")
        << u8("编辑框2") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
    QTest::newRow("Alt+Tab on the button")
        << u8("按钮1") << int(Qt::Key_Tab) << int(Qt::AltModifier);
    QTest::newRow("Ctrl+Return on the button")
        << u8("按钮1") << int(Qt::Key_Return) << int(Qt::ControlModifier);
}

void MainWindowTest::keysWithModifiersAreLeftToControls()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QWidget* control = m_window->findChild<QWidget*>(name);
    QVERIFY(focusOn(control));
    QSignalSpy clicks(button(), &QPushButton::clicked);
    QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(m_window->isVisible());
    QVERIFY(control->hasFocus());
    QCOMPARE(clicks.count(), 0);
}

void MainWindowTest::spaceAtStartComputesDefaults()
{
    // Space on the focused button presses it with the default inputs 1000, 10, 24.93 and 2.8.
    QTRY_VERIFY(button()->hasFocus());
    pressOnFocus(Qt::Key_Space);
    // The equation's 755 times 24.93 is 18822.15, shown rounded as 18822.2, and 755 months is 62
    // years and 11 months, shown as 62年11月.
    QCOMPARE(outputs(), QStringList({u8("18822.2"), u8("2.99671"), u8("62年11月"),
                                     u8("755*24.93+2.99671=18825.14710283")}));
    // 编辑框8 holds the equation but is not on screen: its place shows the background.
    EditBox* equation = box("编辑框8");
    QVERIFY(!equation->isVisible());
    const QImage picture = m_window->grab().toImage();
    const QColor background = picture.pixelColor(200, 222);
    // Checks the hidden box's whole rectangle, x 208 to 391 and y 184 to 207, pixel by pixel
    // against the sample.
    for (int y = 184; y < 208; ++y)
        for (int x = 208; x < 392; ++x)
            QCOMPARE(picture.pixelColor(x, y), background);
}

void MainWindowTest::click_data()
{
    QTest::addColumn<QStringList>("inputs");   // typed into 编辑框1..4; a null text: untouched
    QTest::addColumn<QStringList>("results");  // 编辑框6, 编辑框7, 编辑框5, 编辑框8
    QTest::addColumn<bool>("noticeDue");

    // A null QString marks a box to leave alone; QString("") is empty but not null, so it is
    // written and clears the box.
    const QString untouched;
    const QStringList defaults = {u8("18822.2"), u8("2.99671"), u8("62年11月"),
                                  u8("755*24.93+2.99671=18825.14710283")};
    QTest::newRow("texts at start")
        << QStringList{untouched, untouched, untouched, untouched} << defaults << false;
    // The box last typed into is left by the press on the button, and so rewritten,
    // before the calculation reads it.
    QTest::newRow("edited, same values")
        << QStringList{u8("01000"), u8("010"), u8("24.930"), u8("2.80")} << defaults << false;
    // 228 months at 50 is 11400, and 228 months is 19 years.
    QTest::newRow("edited: payout 50, 19 years")
        << QStringList{untouched, untouched, u8("50"), untouched}
        << QStringList{u8("11400"), u8("21.9709"), u8("19年"), u8("228*50+21.9709=11421.97088623")}
        << false;
    // Read without the rewrite, 2^32 + 10 would be 10 years and give the defaults' results.
    QTest::newRow("years clamped by the mouse press")
        << QStringList{untouched, u8("4294967306"), untouched, untouched}
        << QStringList{u8("29916"), u8("393611"), u8("100年"), u8("1200*24.93+393611=423527.34375")}
        << true;
    // A hundred payment years and more: every year is paid, and a drawdown that ends by
    // itself gives its own figures, with no notice.
    QTest::newRow("100 years, no interest")
        << QStringList{untouched, u8("100"), u8("50"), QString("")}
        << QStringList{u8("99950"), u8("50"), u8("166年7月"), u8("1999*50+50=100000")} << false;
    // 1212 months at 100 is 121200, and 1212 months is exactly 101 years.
    QTest::newRow("101 years, below the payout after the last one")
        << QStringList{untouched, u8("101"), u8("100"), untouched}
        << QStringList{u8("121200"), u8("-104632"), u8("101年"),
                       u8("1212*100+-104632=16568.3515625")}
        << false;
    // 4813 months is 401 years and 1 month, and 4813 times 24.93 is 119988.09, shown as 119988.
    QTest::newRow("120 years, no interest")
        << QStringList{untouched, u8("120"), untouched, QString("")}
        << QStringList{u8("119988"), u8("13.239"), u8("401年1月"),
                       u8("4813*24.93+13.239=120001.3327866")}
        << false;
    // With a payout of 0 the count stops at 1200 months, shown as 100年, and the notice comes
    // first.
    QTest::newRow("payout zero: the notice")
        << QStringList{untouched, untouched, u8("0"), untouched}
        << QStringList{u8("0"), u8("144994"), u8("100年"), u8("1200*0+144994=144994.328125")}
        << true;
    // Empty inputs give zero in every result and no notice.
    QTest::newRow("all empty") << QStringList{QString(""), QString(""), QString(""), QString("")}
                               << QStringList{u8("0"), u8("0"), u8("0年"), u8("0*0+0=0")} << false;
}

void MainWindowTest::click()
{
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, results);
    QFETCH(bool, noticeDue);

    // Only the four input boxes are written; the result boxes come from the calculation.
    const char* const inputBoxes[] = {"编辑框1", "编辑框2", "编辑框3", "编辑框4"};
    for (int i = 0; i < 4; ++i) {
        // A null entry skips its box so the default text stays; an empty entry is written and
        // clears the box.
        if (!inputs[i].isNull())
            QVERIFY(replaceText(box(inputBoxes[i]), inputs[i]));
    }
    // Created before the click, with OK as the way to dismiss, so it is in place when a notice
    // appears.
    NoticeCatcher catcher(*m_window, Dismissal::okButton);
    clickButton();
    // Focus is back on the button after the click, whether or not a notice came in between.
    QVERIFY(button()->hasFocus());
    QCOMPARE(catcher.noticesSeen, noticeDue ? 1 : 0);
    if (noticeDue)  // the results come only after the notice
        QCOMPARE(catcher.outputsWhileOpen, QStringList({"", "", "", ""}));
    QCOMPARE(outputs(), results);
}

void MainWindowTest::notice_data()
{
    // One row for each way of dismissing the notice; every row must lead to the same results
    // afterwards.
    QTest::addColumn<Dismissal>("dismissal");
    QTest::newRow("OK button") << Dismissal::okButton;
    QTest::newRow("Enter presses OK") << Dismissal::enterKey;
    QTest::newRow("Esc") << Dismissal::escapeKey;
    QTest::newRow("close box") << Dismissal::closeBox;
}

void MainWindowTest::notice()
{
    QFETCH(Dismissal, dismissal);

    // A payout of 0 is what brings the notice, as in click_data's payout-zero row.
    QVERIFY(replaceText(box("编辑框3"), u8("0")));
    NoticeCatcher catcher(*m_window, dismissal);
    catcher.tryMinimizing = true;
    // Created before the first click, so the count covers both it and the later Space press.
    QSignalSpy clicks(button(), &QPushButton::clicked);
    clickButton();

    QCOMPARE(catcher.noticesSeen, 1);
    // A title bar with the close box only, and a minimize refused: a notice out of sight
    // would leave a window that takes no input and nothing to click.
    QVERIFY(catcher.flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(catcher.flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!catcher.flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!catcher.flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(catcher.shownAgainAfterMinimizing);
    QCOMPARE(catcher.title, u8("信息："));
    QCOMPARE(catcher.text, u8("100年也不能回本，歇歇吧！"));
    QCOMPARE(catcher.icon, QMessageBox::NoIcon);
    QCOMPARE(catcher.buttonCount, 1);
    QVERIFY(catcher.okIsDefault);
    QCOMPARE(catcher.modality, Qt::ApplicationModal);
    QVERIFY(!catcher.hasParent);
    // While it is open the main window takes neither clicks nor Esc.
    QCOMPARE(catcher.clicksWhileOpen, 0);
    QVERIFY(catcher.windowStillShownAfterEsc);
    QCOMPARE(catcher.outputsWhileOpen, QStringList({"", "", "", ""}));

    // Once dismissed: the results, the window active again, the button usable again.
    QCOMPARE(outputs(),
             QStringList({u8("0"), u8("144994"), u8("100年"), u8("1200*0+144994=144994.328125")}));
    QTRY_VERIFY(m_window->isActiveWindow());
    QVERIFY(m_window->isVisible());
    QCOMPARE(clicks.count(), 1);
    // 编辑框3 still holds 0, so the second press brings a second notice, which noticesSeen also
    // counts.
    pressOnFocus(Qt::Key_Space);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(catcher.noticesSeen, 2);
}

// Defaults, then payout 0 with its notice, then 24.93 again must reproduce the first outputs
// exactly, so nothing carries over from one click to the next.
void MainWindowTest::clickAgainRecomputesFromCurrentInputs()
{
    NoticeCatcher catcher(*m_window, Dismissal::okButton);
    clickButton();
    const QStringList first = outputs();
    QVERIFY(replaceText(box("编辑框3"), u8("0")));
    clickButton();
    // Index 2 is 编辑框5 in outputs' order; with payout 0 it shows 100年.
    QCOMPARE(outputs().at(2), u8("100年"));
    QVERIFY(replaceText(box("编辑框3"), u8("24.93")));
    clickButton();
    QCOMPARE(outputs(), first);
    // Only the middle click, with payout 0, brought a notice.
    QCOMPARE(catcher.noticesSeen, 1);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot; the moc
// include supplies the meta-object for the Q_OBJECT class defined in this file.
QTEST_MAIN(MainWindowTest)
#include "ui_main_window_test.moc"
