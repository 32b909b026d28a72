#include "native_frame.h"

namespace corvane {

bool fixFrameNatively(QWidget&)
{
    return false;  // X11, Wayland, macOS, offscreen: the window keeps its size itself.
}

}  // namespace corvane
