#include "start_program.h"

#include "main_window.h"
#include "program_icon.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#if QT_CONFIG(xcb) && defined(CORVANE_HAVE_XCB)
#include <xcb/xcb.h>
#endif

#include <cstdint>

namespace corvane {

namespace {

// Sends what the window system has been asked so far (on X11 Qt sends it only when the
// event loop next waits), without handling any event.
void sendWindowRequests()
{
#if QT_CONFIG(xcb) && defined(CORVANE_HAVE_XCB)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        if (xcb_connection_t* connection = x11->connection())
            xcb_flush(connection);
    }
#endif
}

}  // namespace

void setFloatingPointMode()
{
#if defined(__i386__) || defined(__x86_64__)
    // Bits 0-5 mask every exception, bit 6 is reserved (set), bits 8-9 = 11 select the
    // 64-bit significand, bits 10-11 = 00 round to nearest.
    const std::uint16_t controlWord = 0x037F;
    __asm__ volatile("fldcw %0" : : "m"(controlWord));
#endif
}

QString toolkitTextsDirectory()
{
#ifdef CORVANE_TOOLKIT_TEXTS_BUILT_IN
    return QStringLiteral(":/corvane/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

bool installToolkitTexts(QTranslator& translator, const QString& directory)
{
    return translator.load(QStringLiteral("qtbase_zh_CN"), directory) &&
           QCoreApplication::installTranslator(&translator);
}

int startProgram(int& argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane-calc"));
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane-calc"));
    // The title bar's sizes of the icon first; the rest once the window is on the screen.
    QApplication::setWindowIcon(programIcon(IconSizes::titleBar));
    QTranslator toolkitTexts;
    installToolkitTexts(toolkitTexts);  // without them the program starts all the same
    // 1. After the toolkit has made its own settings.
    setFloatingPointMode();
    // 2. The window, shown and active; the focus is on 按钮1. The window is asked for on
    // the screen before its font and controls are made: the window manager frames and
    // maps it meanwhile. The controls are in place before the event loop paints anything.
    MainWindow window(nullptr, MainWindow::Build::withoutControls);
    window.show();
    sendWindowRequests();
    window.addControls();
    window.activateWindow();
    completeIconOnceShown(window);
    // 3. Until the last window is closed.
    QApplication::exec();
    // 4.
    return 0;
}

}  // namespace corvane
