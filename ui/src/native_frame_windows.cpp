#include "native_frame.h"

#include <QGuiApplication>
#include <QWidget>

#include <windows.h>

namespace corvane {

bool fixFrameNatively(QWidget& window)
{
    // Only the Windows platform has a native frame (the tests run offscreen).
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return false;
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    if (style & WS_THICKFRAME) {
        // WS_CAPTION keeps the thin frame (WS_DLGFRAME) and the title bar; the maximize
        // box stays. The toolkit reads the new frame from the WM_NCCALCSIZE that the
        // frame change sends.
        SetWindowLongPtrW(hwnd, GWL_STYLE, style & ~LONG_PTR{WS_THICKFRAME});
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return true;
}

}  // namespace corvane
