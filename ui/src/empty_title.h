// The window's empty title. Qt writes the program's name in place of an empty title
// (QPlatformWindow::formatWindowTitle, used by the X11 and Windows platforms), so the
// window sets the empty title on its native window itself where it can: on X11, both
// WM_NAME and _NET_WM_NAME are then empty. Elsewhere the platform's handling stands.
#pragma once

class QWidget;

namespace corvane {

// Gives `window` the empty title, now and whenever its native window is made again or Qt
// writes its title anew. What a screen reader calls the window is its accessible name,
// which this leaves alone.
void keepTitleEmpty(QWidget& window);

}  // namespace corvane
