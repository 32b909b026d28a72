// The program's icon: its pixels are compiled in, one image for each size it is drawn in.
#pragma once

#include <QIcon>

class QWidget;

namespace corvane {

enum class IconSizes {
    titleBar,  // 16, 32 and 48: what title bars, task bars and menus draw
    all,       // and 256, for task switchers and docks
};

// The icon in those sizes. Taken from plain pixels (red, green, blue, alpha), so no image
// is decoded and no image-format plug-in is looked for.
QIcon programIcon(IconSizes sizes = IconSizes::all);

// Gives the application the icon in all its sizes once `window`, shown, is first on the
// screen. On X11 the window manager reads every size of a window's icon before it maps the
// window, and the largest is 256 × 256 pixels: a window that starts with the title bar's
// sizes only appears sooner, and looks the same.
void completeIconOnceShown(QWidget& window);

}  // namespace corvane
