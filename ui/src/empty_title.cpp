#include "empty_title.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#if QT_CONFIG(xcb) && defined(CORVANE_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace corvane {

namespace {

#if QT_CONFIG(xcb) && defined(CORVANE_HAVE_XCB)
xcb_intern_atom_cookie_t askForAtom(xcb_connection_t* connection, const char* name)
{
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

xcb_atom_t atomAnswered(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Qt has written the raw title, empty, to WM_NAME, but the program's name to
// _NET_WM_NAME, which window managers prefer: that one is emptied here.
void emptyNativeTitle(const QWidget& window)
{
    // The offscreen platform answers for X11 too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const WId id = window.internalWinId();
    if (!connection || id == 0)
        return;
    // Both questions first, then both answers: one wait for the X server, not two (this
    // runs while the window is being shown).
    const xcb_intern_atom_cookie_t netWmNameCookie = askForAtom(connection, "_NET_WM_NAME");
    const xcb_intern_atom_cookie_t utf8StringCookie = askForAtom(connection, "UTF8_STRING");
    const xcb_atom_t netWmName = atomAnswered(connection, netWmNameCookie);
    const xcb_atom_t utf8String = atomAnswered(connection, utf8StringCookie);
    if (netWmName == XCB_ATOM_NONE || utf8String == XCB_ATOM_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(id), netWmName,
                        utf8String, 8, 0, nullptr);
    xcb_flush(connection);
}
#elif defined(Q_OS_WIN)
// Qt gives Windows the program's name for an empty title: the window's text is emptied here.
void emptyNativeTitle(const QWidget& window)
{
    const WId id = window.internalWinId();
    if (id == 0 || QGuiApplication::platformName() != QLatin1String("windows"))
        return;
    SetWindowTextW(reinterpret_cast<HWND>(id), L"");
}
#else
void emptyNativeTitle(const QWidget&) {}
#endif

// Empties the native title each time Qt has made the native window (it writes the title
// then) or written the title again.
class TitleKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::WindowTitleChange)
            emptyNativeTitle(*static_cast<QWidget*>(watched));
        return false;
    }
};

}  // namespace

void keepTitleEmpty(QWidget& window)
{
    window.setWindowTitle(QString());
    window.installEventFilter(new TitleKeeper(&window));
    emptyNativeTitle(window);
}

}  // namespace corvane
