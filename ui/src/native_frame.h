// The window's fixed frame, where the window system itself offers one that can still be
// maximized: each platform's means in a file of its own.
#pragma once

class QWidget;

namespace corvane {

// Gives the native window of `window` a frame that the user cannot resize by its edges
// but that keeps its maximize button, where the window system has one, and returns true.
// Windows has it: the frame without WS_THICKFRAME that a dialog has (no sizing edges, no
// Size entry in the window menu, no snapping to half the screen), which maximizes and is
// restored to its own size by Windows. X11 window managers, and the offscreen platform,
// have none: many maximize only a window that they may resize, so there the window
// refuses a new size itself, and the result is false. The native window must exist.
bool fixFrameNatively(QWidget& window);

}  // namespace corvane
