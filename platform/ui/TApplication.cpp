/*
 * Starts Qt with scaling off, sets its style and palette, then reads the title and drawing
 * defaults from the running application. Run shows the main window and blocks in the event loop
 * until a queued quit arrives. Failures become text shown in one modal box.
 */
#include "TApplication.h"

#include "BitmapImage.h"
#include "platform/graphics/Font/TFontLookup.h"
#include "platform/system/Errors.h"
#include "TForm.h"
#include "TPixelStyle.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

TApplication* Application = nullptr;

namespace {

constexpr int FallbackPixelsPerInch = StandardPixelsPerInch;

int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return FallbackPixelsPerInch;
    const int ppi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
    return ppi > 0 ? ppi : FallbackPixelsPerInch;
}

bool KeepPixelsUnscaled()
{
    return qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

} // namespace

// Members initialise in declaration order, so the environment variable is set before QApplication
// reads it.
TApplication::TApplication(int& argc, char** argv) : PixelsUnscaled(KeepPixelsUnscaled()), QtApplication(argc, argv)
{
    Application = this;
    // Qt reads the font configuration for the controls' text; the pictures use the same one.
    ShareProcessFontConfiguration();
    if (QStyle* style = QStyleFactory::create("Windows")) {
        QApplication::setStyle(new TPixelStyle(style));
        QApplication::setPalette(style->standardPalette());
    }
    TitleText = QString::fromStdString(ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
    // Must follow setPalette, or it would hold the earlier palette's colour.
    ScreenDefaults.TextColor = FromQColor(QApplication::palette().color(QPalette::WindowText));
    ScreenDefaults.PixelsPerInch = ScreenPixelsPerInch();
}

TApplication::~TApplication()
{
    // Cleared first so that nothing run while the windows are destroyed finds a dangling main
    // window.
    MainForm = nullptr;
    Forms.clear();
    Application = nullptr;
}

int TApplication::Run()
{
    if (MainForm)
        MainForm->Show();
    return QApplication::exec();
}

void TApplication::Terminate()
{
    // Queued, so the handler that asked finishes first, and a request made before exec is still
    // met once the loop runs.
    QMetaObject::invokeMethod(&QtApplication, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TApplication::HandleException(std::exception_ptr failure)
{
    ShowException(FailureMessage(failure));
}

void TApplication::ShowException(const std::string& message)
{
    QMessageBox box(QMessageBox::Critical, TitleText, QString::fromStdString(message + "."), QMessageBox::Ok,
                    QApplication::activeWindow() ? QApplication::activeWindow() : MainForm);
    box.exec();
}

std::string ApplicationTitle(const std::string& programPath)
{
    // Without a slash, npos + 1 wraps to 0 and keeps the whole path; "/opt/MyTool.v2.bin" gives
    // "MyTool.v2.bin", then "MyTool", finally "Mytool".
    std::string name = programPath.substr(programPath.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        name[i] = static_cast<char>(i == 0 ? c : std::tolower(c));
    }
    return name;
}

