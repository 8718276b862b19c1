#pragma once
// The application object: the Qt application with the controls' style, the main window, the
// message loop and the standard error box.

#include "platform/graphics/TCanvas.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <memory>
#include <string>
#include <vector>

class TForm;

class TApplication {
public:
    // argv must hold at least the program's name; Qt sees only what it is given.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Allocates a window, stores it in reference and only then creates it (layout, OnCreate).
    // The first window created becomes the main window. The application owns its windows.
    template <class TWindow>
    void CreateForm(TWindow*& reference)
    {
        auto owned = std::make_unique<TWindow>();
        TWindow* form = owned.get();
        Forms.push_back(std::move(owned));
        reference = form;
        form->Create();
        if (!MainForm)
            MainForm = form;
    }
    // Shows the main window and runs the message loop until a quit request; the exit status.
    int Run();
    // Posts a quit request to the message loop.
    void Terminate();

    // The standard error box for a failure that left an event handler.
    void HandleException(std::exception_ptr failure);
    void ShowException(const std::string& message);

    // The program file's name by the title rule.
    const QString& Title() const { return TitleText; }
    // What a new drawing surface starts with on this screen: the window-text colour and the
    // screen's vertical pixels per inch, both read once when the application starts.
    const TSurfaceDefaults& SurfaceDefaults() const { return ScreenDefaults; }

    TForm* MainForm = nullptr;

private:
    // The program keeps its windows to the end; only the tests take one down between cases.
    friend class TApplicationTestAccess;

    // Set before Qt starts: positions, sizes and fonts are pixels, never scaled to the screen.
    bool PixelsUnscaled;
    QApplication QtApplication;
    QString TitleText;
    TSurfaceDefaults ScreenDefaults;
    std::vector<std::unique_ptr<TForm>> Forms;
};

// The one application object, while it exists.
extern TApplication* Application;

// The file's name without its folder and without everything from its first "." on, the first
// letter as it stands and every later letter in lower case.
std::string ApplicationTitle(const std::string& programPath);
