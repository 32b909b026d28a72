// Start-up: the floating-point mode, the toolkit's own texts in Chinese, the window shown
// before its controls are added, and the icon completed once the window is on the screen.
#include "edit_box.h"
#include "main_window.h"
#include "program_icon.h"
#include "start_program.h"

#include <QAction>
#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cstdint>
#include <memory>

namespace {

// An entry of an input box's context menu, by its object name, without its shortcut.
QString menuEntry(const char* objectName)
{
    corvane::EditBox box(corvane::InputMode::integerInput);
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    const auto* action = menu->findChild<QAction*>(QString::fromLatin1(objectName));
    return action ? action->text().section(QLatin1Char('\t'), 0, 0)
                  : QStringLiteral("(no entry %1)").arg(QLatin1String(objectName));
}

QString okButtonText()
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
    return box.button(QMessageBox::Ok)->text();
}

// The pixels of a pixmap, row after row, as premultiplied ARGB32.
QList<QRgb> pixelsOf(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QList<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        pixels.append(QList<QRgb>(row, row + image.width()));
    }
    return pixels;
}

}  // namespace

class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    void floatingPointModeIsExtendedRoundToNearest();
    void toolkitTextsInChinese();
    void toolkitTextsMissing();
    void controlsAddedToTheShownWindow();
    void iconPixelsAreThePngs();
    void iconCompletedOnceShown();
};

void StartUpTest::floatingPointModeIsExtendedRoundToNearest()
{
#if defined(__i386__) || defined(__x86_64__)
    // Start from another mode: 24-bit significand, round toward zero (exceptions masked).
    const std::uint16_t opposite = 0x0C7F;
    __asm__ volatile("fldcw %0" : : "m"(opposite));
    corvane::setFloatingPointMode();
    std::uint16_t controlWord = 0;
    __asm__ volatile("fnstcw %0" : "=m"(controlWord));
    QCOMPARE(controlWord, std::uint16_t{0x037F});
    // The mode really rounds to a 64-bit significand: 1 + 2^-63 survives in Extended.
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-63L;
    const long double sum = one + tiny;
    QVERIFY(sum != 1.0L);
#else
    QSKIP("No x87 unit on this processor");
#endif
}

void StartUpTest::toolkitTextsInChinese()
{
    // Whatever the machine's language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTranslator translator;
    QVERIFY(corvane::installToolkitTexts(translator));
    QCOMPARE(menuEntry("edit-paste"), QString::fromUtf8("粘贴(&P)"));
    QCOMPARE(menuEntry("select-all"), QString::fromUtf8("全选"));
    QCOMPARE(okButtonText(), QString::fromUtf8("确定"));
    QCoreApplication::removeTranslator(&translator);
    QLocale::setDefault(QLocale::c());
}

void StartUpTest::toolkitTextsMissing()
{
    // Where the file is missing the toolkit keeps its own texts, and the program starts.
    const QTemporaryDir noTranslations;
    QVERIFY(noTranslations.isValid());
    QTranslator translator;
    QVERIFY(!corvane::installToolkitTexts(translator, noTranslations.path()));
    QCOMPARE(menuEntry("edit-paste"), QStringLiteral("&Paste"));
    QCOMPARE(okButtonText(), QStringLiteral("OK"));
}

void StartUpTest::controlsAddedToTheShownWindow()
{
    // The program shows its window first and adds the controls before the first paint:
    // the window then holds what a window built whole holds, shown and hidden alike, with
    // the focus on 按钮1, and looks the same to the pixel.
    using corvane::MainWindow;
    MainWindow whole;
    whole.show();
    QVERIFY(QTest::qWaitForWindowExposed(&whole));

    MainWindow inSteps(nullptr, MainWindow::Build::withoutControls);
    QVERIFY(inSteps.findChildren<QWidget*>().isEmpty());
    inSteps.show();
    inSteps.addControls();
    QVERIFY(QTest::qWaitForWindowExposed(&inSteps));

    const auto controls = [](const QWidget& window) {
        QStringList shown;
        for (const QWidget* control :
             window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            shown << QStringLiteral("%1 %2 %3 %4")
                         .arg(control->objectName(), control->font().toString())
                         .arg(control->isVisible())
                         .arg(window.focusWidget() == control);
        }
        return shown;
    };
    QCOMPARE(controls(inSteps), controls(whole));
    QCOMPARE(inSteps.focusWidget()->objectName(), QStringLiteral("按钮1"));
    QCOMPARE(inSteps.font(), whole.font());
    QCOMPARE(inSteps.grab().toImage(), whole.grab().toImage());
}

void StartUpTest::iconPixelsAreThePngs()
{
    // The pixels compiled in are the PNGs that the packages install, decoded: one was not
    // remade after the other changed where they differ.
    const QIcon icon = corvane::programIcon();
    QCOMPARE(icon.availableSizes().size(), 4);
    for (const int size : {16, 32, 48, 256}) {
        const QImage png(QStringLiteral(":/icons/corvane-calc-%1.png").arg(size), "png");
        QCOMPARE(png.size(), QSize(size, size));
        // Both as the window system gets them, premultiplied in pixmaps; pixel for pixel (the
        // PNG's colour space tag, which no window system is given, aside).
        QCOMPARE(pixelsOf(icon.pixmap(QSize(size, size))), pixelsOf(QPixmap::fromImage(png)));
    }
    const auto sizesOf = [](const QIcon& icon) { return icon.availableSizes(); };
    QCOMPARE(sizesOf(corvane::programIcon(corvane::IconSizes::titleBar)),
             (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
}

void StartUpTest::iconCompletedOnceShown()
{
    // The program starts with the title bar's sizes; the window on the screen gets the
    // largest too, from the application, as the program's later windows do.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(corvane::programIcon(corvane::IconSizes::titleBar));
    corvane::MainWindow window;
    window.show();
    corvane::completeIconOnceShown(window);
    QCOMPARE(QApplication::windowIcon().availableSizes().size(), 3);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(QApplication::windowIcon().availableSizes().size(), 4);
    QCOMPARE(window.windowIcon().availableSizes().size(), 4);
    QCOMPARE(window.windowHandle()->icon().availableSizes().size(), 4);
    QApplication::setWindowIcon(before);
}

QTEST_MAIN(StartUpTest)
#include "ui_start_up_test.moc"
