// The least a Qt 6 Widgets program does to show a window: one push button on a plain window of
// Zarel's size, with the style settings Zarel's window uses (pixels unscaled, the "Windows" style
// and its palette). Zarel's window start-up is measured against this one.

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

// Zarel's client area, so that both windows have as many pixels to put on the screen.
constexpr int WindowWidth = 260;
constexpr int WindowHeight = 297;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    if (QStyle* style = QStyleFactory::create("Windows")) {
        QApplication::setStyle(style);
        QApplication::setPalette(style->standardPalette());
    }
    QWidget window;
    window.setWindowTitle("Minimal");
    window.resize(WindowWidth, WindowHeight);
    QPushButton button("Next", &window);
    button.setGeometry(4, 265, 50, 28);
    window.show();
    return QApplication::exec();
}
