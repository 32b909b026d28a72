#include "program_icon.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <initializer_list>

namespace corvane {

namespace {

// Completes the application's icon after the first exposure of the window it watches, and
// after that exposure's paint: the icon's largest size waits, the window does not.
class IconCompleter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(programIcon(IconSizes::all));
                deleteLater();
            });
        }
        return false;
    }
};

}  // namespace

QIcon programIcon(IconSizes sizes)
{
    QIcon icon;
    const std::initializer_list<int> titleBarSizes{16, 32, 48};
    const std::initializer_list<int> allSizes{16, 32, 48, 256};
    for (const int size : sizes == IconSizes::all ? allSizes : titleBarSizes) {
        const QByteArray pixels =
            QResource(QStringLiteral(":/corvane/corvane-calc-%1.rgba").arg(size))
                .uncompressedData();
        if (pixels.size() != qsizetype{size} * size * 4)
            continue;
        // Made ARGB32 first, exactly, as a PNG reader gives the image: the pixmap then
        // premultiplies it as it did the PNG's (straight from RGBA8888 it rounds otherwise).
        // The conversion copies the pixels, so `pixels` may go after it.
        const QImage rgba(reinterpret_cast<const uchar*>(pixels.constData()), size, size, size * 4,
                          QImage::Format_RGBA8888);
        icon.addPixmap(QPixmap::fromImage(rgba.convertToFormat(QImage::Format_ARGB32)));
    }
    return icon;
}

void completeIconOnceShown(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) {
        QApplication::setWindowIcon(programIcon(IconSizes::all));
        return;
    }
    handle->installEventFilter(new IconCompleter(handle));
}

}  // namespace corvane
