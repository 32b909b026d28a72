// The yardstick for the program's start: a Qt Widgets window with one label and nothing
// else, started the same way (one QApplication, one window shown). The label shows the
// program's Chinese name, so that the bare window loads a Chinese font as the program does.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Corvane养老险计算器"));
    label.resize(400, 300);
    label.show();
    return QApplication::exec();
}
