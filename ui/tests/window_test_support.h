// What the window's Qt Test programs share: the main window shown and active, its
// controls found by name, the ways a user moves through them, and a watcher that notes
// and dismisses the hundred-year notice.
#pragma once

#include "edit_box.h"
#include "main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace corvane::test {

inline QString u8(const char* text) { return QString::fromUtf8(text); }

inline QString textOf(const EditBox* box) { return QString::fromStdString(getBoxText(*box)); }

inline constexpr const char* kOutputBoxes[] = {"编辑框6", "编辑框7", "编辑框5", "编辑框8"};

// How a test closes the notice.
enum class Dismissal { okButton, enterKey, escapeKey, closeBox };

// Watches for the notice. Each time one is open it notes what the notice shows and what
// the output boxes hold, tries to reach the main window behind it (a click on 按钮1 and
// Esc, both through the window system), tries to minimize it if asked to, and then
// dismisses it.
class NoticeCatcher : public QObject {
public:
    NoticeCatcher(MainWindow& window, Dismissal dismissal)
        : m_window(window), m_dismissal(dismissal)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &NoticeCatcher::look);
        m_timer.start();
    }

    bool tryMinimizing = false;

    int noticesSeen = 0;
    Qt::WindowFlags flags;
    bool shownAgainAfterMinimizing = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    qsizetype buttonCount = 0;
    bool okIsDefault = false;
    Qt::WindowModality modality = Qt::NonModal;
    bool hasParent = true;
    QStringList outputsWhileOpen;
    bool windowStillShownAfterEsc = false;
    int clicksWhileOpen = -1;

private:
    void look()
    {
        auto* notice = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (m_looking || !notice || !notice->isVisible())
            return;
        const QScopedValueRollback<bool> looking(m_looking, true);
        ++noticesSeen;
        flags = notice->windowFlags();
        title = notice->windowTitle();
        text = notice->text();
        icon = notice->icon();
        buttonCount = notice->buttons().size();
        okIsDefault = notice->defaultButton() == notice->button(QMessageBox::Ok) &&
                      notice->defaultButton() != nullptr;
        modality = notice->windowModality();
        hasParent = notice->parentWidget() != nullptr;
        outputsWhileOpen.clear();
        for (const char* name : kOutputBoxes)
            outputsWhileOpen << textOf(m_window.findChild<EditBox*>(u8(name)));

        auto* button = m_window.findChild<QPushButton*>(u8("按钮1"));
        QSignalSpy clicks(button, &QPushButton::clicked);
        QWindow* handle = m_window.windowHandle();
        QTest::mouseClick(handle, Qt::LeftButton, {}, button->geometry().center());
        QTest::keyClick(handle, Qt::Key_Escape);
        clicksWhileOpen = static_cast<int>(clicks.count());
        windowStillShownAfterEsc = m_window.isVisible();

        if (tryMinimizing) {
            // As by a minimize button that the window manager adds all the same.
            notice->showMinimized();
            shownAgainAfterMinimizing =
                QTest::qWaitFor([&] { return notice->isVisible() && !notice->isMinimized(); },
                                2000);
        }

        switch (m_dismissal) {
        case Dismissal::okButton:
            QTest::mouseClick(notice->button(QMessageBox::Ok), Qt::LeftButton);
            break;
        case Dismissal::enterKey:
            QTest::keyClick(notice, Qt::Key_Return);
            break;
        case Dismissal::escapeKey:
            QTest::keyClick(notice, Qt::Key_Escape);
            break;
        case Dismissal::closeBox:
            notice->close();
            break;
        }
    }

    MainWindow& m_window;
    Dismissal m_dismissal;
    QTimer m_timer;
    bool m_looking = false;
};

// The window of one test, and what its tests do with it.
class WindowFixture {
protected:
    // A new window, shown and active.
    bool openWindow()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }

    EditBox* box(const char* name) const { return m_window->findChild<EditBox*>(u8(name)); }
    QPushButton* button() const { return m_window->findChild<QPushButton*>(u8("按钮1")); }

    static void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : QApplication::activeWindow(), key, modifiers);
    }

    static bool focusOn(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([&] { return widget->hasFocus(); });
    }

    // Selects everything in the box, deletes it and types `keys`, as a user would.
    static bool replaceText(EditBox* target, const QString& keys)
    {
        if (!focusOn(target))
            return false;
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, keys);
        return true;
    }

    // Leaves the box with Tab.
    static bool leave(EditBox* left)
    {
        QTest::keyClick(left, Qt::Key_Tab);
        return QTest::qWaitFor([&] { return !left->hasFocus(); });
    }

    QStringList outputs() const
    {
        QStringList texts;
        for (const char* name : kOutputBoxes)
            texts << textOf(box(name));
        return texts;
    }

    // A mouse click on 按钮1 through the window system, as the user gives it.
    void clickButton() const
    {
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
                          button()->geometry().center());
    }

    std::unique_ptr<MainWindow> m_window;
};

}  // namespace corvane::test
