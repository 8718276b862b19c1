#pragma once
// A top-level window whose controls are placed by alignment rules. It raises OnCreate once its
// layout is loaded, OnResize after every change of size (the controls already aligned to it) and
// OnActivate when it becomes the active window. Closing the main window ends the program.

#include "platform/graphics/TColor.h"
#include "TAlign.h"
#include "TNotifyEvent.h"
#include "TObject.h"

#include <QWidget>

#include <string>
#include <vector>

class TBitmap;

// The font of a window and all its controls: a family by name, a character height in pixels.
struct TFormFont {
    std::string Name;
    int PixelHeight = 0;
    TColor Color = clBlack;
};

class TForm : public QWidget, public TObject {
public:
    TForm();
    ~TForm() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnResize;
    TNotifyEvent OnActivate;

    // Loads the layout, then raises OnCreate. Runs once, right after the object is allocated.
    void Create();

    // Carries out at once any repaint of the window that is pending.
    void Update();
    // Marks the whole window for repainting and carries that out at once.
    void Repaint();
    // Shows the window; the first time, centred on the screen.
    void Show();

    // Puts the controls where the alignment rules want them for the current client size.
    void AlignControls();

    // The font of the window and, unless they set their own, of all its controls.
    void SetFont(const TFormFont& font);
    // The icon of the title bar and the task bar; pixels of the clear colour are transparent.
    void SetIcon(const TBitmap& icon, TColor clear);

protected:
    // Creates the controls with their stored bounds and properties; no handler runs meanwhile.
    virtual void LoadLayout() = 0;
    // Takes part in alignment; parents must be added before their children.
    void AddControl(QWidget* control, TAlign align);

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct TControl {
        QWidget* Widget;
        TAlign Align;
    };
    std::vector<TControl> Controls;
    bool Loading = true;
    bool ShownBefore = false;
};

// The position of a window's side that centres it on the screen, never left of or above it.
int CenteredOffset(int screenSize, int windowSize);
