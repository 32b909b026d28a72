#include "native_frame.h"

namespace corvane {

// X11, Wayland, macOS, offscreen: the window keeps its size itself.
bool hasNativeFixedFrame() { return false; }

void fixFrameNatively(QWidget&, const QRect&) {}

}  // namespace corvane
