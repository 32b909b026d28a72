// The window's fixed frame, where the window system itself offers one that can still be
// maximized: each platform's means in a file of its own.
#pragma once

class QRect;
class QWidget;

namespace corvane {

// Whether the window system keeps a window's frame fixed itself, in a frame that the user
// cannot resize by its edges but that keeps its maximize button. Windows does: the frame
// without WS_THICKFRAME that a dialog has (no sizing edges, no Size entry in the window
// menu, no snapping to half the screen), which maximizes, and which Windows restores to
// its own size. X11 window managers, and the offscreen platform, do not: many maximize only
// a window that they may resize, so there the window keeps its size itself.
bool hasNativeFixedFrame();

// Where hasNativeFixedFrame(), gives `window` that fixed frame with the outer rectangle
// `frame` (title bar and frame included). The native window must exist.
void fixFrameNatively(QWidget& window, const QRect& frame);

}  // namespace corvane
