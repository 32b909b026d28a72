#include "native_frame.h"

#include <QGuiApplication>
#include <QRect>
#include <QWidget>

#include <cmath>

#include <windows.h>

namespace corvane {

bool hasNativeFixedFrame()
{
    // Only the Windows platform has a native frame (the tests run offscreen).
    return QGuiApplication::platformName() == QLatin1String("windows");
}

void fixFrameNatively(QWidget& window, const QRect& frame)
{
    const auto hwnd = reinterpret_cast<HWND>(window.winId());
    // WS_CAPTION keeps the thin frame (WS_DLGFRAME) and the title bar; the maximize box
    // stays. The toolkit takes the new frame's size from the WM_NCCALCSIZE that follows.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_THICKFRAME);
    SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The client area that leaves `frame` with what Windows draws around it now, as
    // Windows measures it (in the screen's pixels; the toolkit's are larger on a screen
    // scaled up).
    RECT outer;
    RECT client;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const RECT around{outer.left - client.left, outer.top - client.top, outer.right - client.right,
                      outer.bottom - client.bottom};
    const qreal ratio = window.devicePixelRatioF();
    const auto inward = [ratio](LONG pixels) {
        return static_cast<int>(std::lround(static_cast<qreal>(pixels) / ratio));
    };
    window.setGeometry(frame.adjusted(inward(-around.left), inward(-around.top),
                                      -inward(around.right), -inward(around.bottom)));
}

}  // namespace corvane
