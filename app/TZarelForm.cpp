#include "TZarelForm.h"

#include "model/ConstructionCycle.h"
#include "model/FigureSummary.h"
#include "model/TZarel.h"
#include "output/PictureSave.h"
#include "platform/graphics/TBitmap.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBusyCursor.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TClipboard.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSaveDialog.h"
#include "platform/ui/TTimer.h"
#include "TZarelIcon.h"

#include <filesystem>


TZarelForm* ZarelForm = nullptr;

namespace {

// The stored layout, in pixels, relative to each control's parent.
constexpr int ClientWidth = 260;
constexpr int ClientHeight = 297;
constexpr TBounds CubePanelBounds{0, 0, 260, 261};
constexpr TBounds ImgBounds{2, 2, 256, 257};
constexpr TBounds CtrlPanelBounds{0, 261, 260, 36};
constexpr TBounds Panel1Bounds{0, 0, 159, 36};
constexpr TBounds QuitBtnBounds{55, 4, 50, 28};
constexpr TBounds NextBtnBounds{4, 4, 50, 28};
constexpr TBounds PicBtnBounds{106, 4, 50, 28};
constexpr TBounds Panel2Bounds{159, 0, 101, 36};
constexpr TBounds CBConstructionBounds{4, 2, 92, 16};
constexpr TBounds CBLabelBounds{4, 17, 92, 16};

// Every control uses the window's font; its height is in pixels, whatever the screen's resolution.
const TFormFont FormFont{"MS Sans Serif", 11, clBlack};

void SetBounds(QWidget* control, const TBounds& bounds)
{
    control->setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

TPanel* MakePanel(QWidget* parent, const TBounds& bounds, TBevelCut outer, TBevelCut inner)
{
    auto* panel = new TPanel(parent);
    panel->BevelOuter = outer;
    panel->BevelInner = inner;
    SetBounds(panel, bounds);
    return panel;
}

TButton* MakeButton(QWidget* parent, const TBounds& bounds, const char* caption, TNotifyEvent onClick)
{
    auto* button = new TButton(parent);
    button->setText(caption);
    SetBounds(button, bounds);
    button->OnClick = std::move(onClick);
    return button;
}

TCheckBox* MakeCheckBox(QWidget* parent, const TBounds& bounds, const char* caption, TNotifyEvent onClick)
{
    auto* box = new TCheckBox(parent);
    box->setText(caption);
    box->setChecked(true);
    SetBounds(box, bounds);
    box->OnClick = std::move(onClick);
    return box;
}

} // namespace

TZarelForm::TZarelForm() = default;

TZarelForm::~TZarelForm() = default;

void TZarelForm::LoadLayout()
{
    setObjectName("ZarelForm");
    setWindowTitle("Zarel");
    SetFont(FormFont);
    resize(ClientWidth, ClientHeight);
    // The icon is drawn by the model, which may fail: that is reported, and the layout goes on.
    DispatchEvent([this](TObject*) { SetIcon(DrawZarelIcon(), ZarelIconClear); }, this);

    using enum TBevelCut;
    CubePanel = MakePanel(this, CubePanelBounds, bvRaised, bvLowered);
    AddControl(CubePanel, TAlign::alClient);
    Img = new TImage(CubePanel);
    SetBounds(Img, ImgBounds);
    AddControl(Img, TAlign::alClient);
    CtrlPanel = MakePanel(this, CtrlPanelBounds, bvNone, bvNone);
    AddControl(CtrlPanel, TAlign::alBottom);
    Panel1 = MakePanel(CtrlPanel, Panel1Bounds, bvRaised, bvLowered);
    AddControl(Panel1, TAlign::alLeft);
    QuitBtn = MakeButton(Panel1, QuitBtnBounds, "Quit", [this](TObject* s) { QuitBtnClick(s); });
    NextBtn = MakeButton(Panel1, NextBtnBounds, "Next", [this](TObject* s) { NextBtnClick(s); });
    PicBtn = MakeButton(Panel1, PicBtnBounds, "Pic", [this](TObject* s) { PicBtnClick(s); });
    Panel2 = MakePanel(CtrlPanel, Panel2Bounds, bvRaised, bvLowered);
    AddControl(Panel2, TAlign::alClient);
    CBConstruction = MakeCheckBox(Panel2, CBConstructionBounds, "Construction", [this](TObject* s) { CBConstructionClick(s); });
    CBLabel = MakeCheckBox(Panel2, CBLabelBounds, "Labels", [this](TObject* s) { CBLabelClick(s); });

    ImgMenu = new TPopupMenu(this);
    FigureItem = ImgMenu->AddInfoLine();
    ImgMenu->AddSeparator();
    BackItem = ImgMenu->AddItem("Back", [this](TObject* s) { BackClick(s); }, "Backspace");
    CopyPictureItem = ImgMenu->AddItem("Copy picture", [this](TObject* s) { CopyPictureClick(s); }, "Ctrl+C");
    SavePictureAsItem = ImgMenu->AddItem("Save picture as\u2026", [this](TObject* s) { SavePictureAsClick(s); }, "Ctrl+S");
    ImgMenu->AddSeparator();
    AnimateStepsItem = ImgMenu->AddCheckItem("Animate steps", [this](TObject* s) { AnimateStepsClick(s); });
    ColourEdgesItem = ImgMenu->AddCheckItem("Colour edges by direction", [this](TObject* s) { ColourEdgesClick(s); });
    FullScreenItem = ImgMenu->AddCheckItem("Full screen", [this](TObject* s) { FullScreenClick(s); }, "F11");
    ImgMenu->OnPopup = [this](TObject* s) { ImgMenuPopup(s); };
    ImgMenu->AttachTo(Img, {"Shift+F10", "Menu"});
    MotionTimer = new TTimer(this);
    MotionTimer->SetInterval(TStepPlayback::TickMs);
    MotionTimer->OnTimer = [this](TObject* s) { MotionTimerTimer(s); };

    setTabOrder(NextBtn, QuitBtn);
    setTabOrder(QuitBtn, PicBtn);
    setTabOrder(PicBtn, CBConstruction);
    setTabOrder(CBConstruction, CBLabel);
    NextBtn->setFocus();

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
}

void TZarelForm::FormCreate(TObject*)
{
    StepIndex = 0;
    TemplateBitmap = std::make_unique<TBitmap>(Application->SurfaceDefaults());
    TemplateBitmap->SetHeight(Img->height());
    TemplateBitmap->SetWidth(Img->width());
    // The picture keeps its own copy of the template; the model draws on that copy, by design.
    Img->SetPicture(*TemplateBitmap);
    Model = std::make_unique<TZarel>(*Img->Picture());
}

void TZarelForm::FormActivate(TObject*)
{
    // A pending repaint is carried out now rather than left to the message loop, by design.
    Update();
}

void TZarelForm::QuitBtnClick(TObject*)
{
    Application->Terminate();
}

void TZarelForm::NextBtnClick(TObject*)
{
    if (!Model)
        return;
    FinishMotion();
    // Steps on large figures take seconds; the cursor says so while the loop is blocked.
    const TBusyCursor busy;
    if (AnimateStepsItem->Checked())
        MotionTimer->SetEnabled(Playback.Play(*Model, static_cast<std::uint64_t>(StepIndex)));
    else
        PerformStep(*Model, static_cast<std::uint64_t>(StepIndex));
    ++StepIndex;
    if (StepIndex >= StepsPerCycle)
        StepIndex = 0;
    // The handler reaches the window through the global, as the program's design has it; it is
    // this same window, and the picture must be on the screen before the handler returns.
    ZarelForm->Repaint();
}

void TZarelForm::FormResize(TObject*)
{
    if (!Model)
        return;
    FinishMotion();
    Model->Resize(Img->width(), Img->height());
}

void TZarelForm::CBConstructionClick(TObject*)
{
    if (!Model)
        return;
    FinishMotion();
    if (CBConstruction->Checked())
        Model->SetConstructionOn();
    else
        Model->SetConstructionOff();
    // A flag does not redraw: re-fitting to the unchanged size is what redraws, by design.
    Model->Resize(Img->width(), Img->height());
}

void TZarelForm::CBLabelClick(TObject*)
{
    if (!Model)
        return;
    FinishMotion();
    if (CBLabel->Checked())
        Model->SetLabelsOn();
    else
        Model->SetLabelsOff();
    // A flag does not redraw: re-fitting to the unchanged size is what redraws, by design.
    Model->Resize(Img->width(), Img->height());
}

void TZarelForm::PicBtnClick(TObject*)
{
    if (!Model)
        return;
    FinishMotion();
    SavePicture(*Model);
}

void TZarelForm::BackClick(TObject*)
{
    if (!Model || !Model->CanGoBack())
        return;
    StopMotion();
    const TBusyCursor busy;
    Model->Back();
    // The window's steps follow the cycle, so the step taken back is the one before StepIndex.
    StepIndex = (StepIndex + StepsPerCycle - 1) % StepsPerCycle;
    Repaint();
}

void TZarelForm::CopyPictureClick(TObject*)
{
    if (!Model)
        return;
    FinishMotion();
    Clipboard().Assign(Model->Bitmap());
}

void TZarelForm::SavePictureAsClick(TObject*)
{
    if (!Model)
        return;
    FinishMotion();
    TSaveDialog dialog(this);
    dialog.Title = "Save picture as";
    for (const TPictureFormatInfo& info : PictureFormats())
        dialog.Filters.push_back({std::string(info.Title), std::string(info.Extension)});
    dialog.InitialDir = LastSaveFolder;
    dialog.FilterIndex = static_cast<std::size_t>(LastSaveFormat);
    dialog.FileName = PictureFileName(*Model, LastSaveFormat);
    if (!dialog.Execute())
        return;
    const TSaveTarget target = SaveTarget(dialog.FileName, PictureFormats()[dialog.FilterIndex].Format);
    LastSaveFolder = std::filesystem::path(target.Path).parent_path().string();
    LastSaveFormat = target.Format;
    // A large vector picture takes seconds.
    const TBusyCursor busy;
    SavePictureAs(*Model, target.Path, target.Format);
}

void TZarelForm::ImgMenuPopup(TObject*)
{
    if (Model)
        FigureItem->setText(QString::fromStdString(FigureSummary(*Model)));
    // The window manager may have filled the screen or ended it without a word.
    FullScreenItem->setChecked(isFullScreen());
}

void TZarelForm::AnimateStepsClick(TObject*)
{
    // Off, a motion under way ends with the step's picture; on, the next step moves.
    FinishMotion();
}

void TZarelForm::MotionTimerTimer(TObject*)
{
    if (!Playback.Tick())
        MotionTimer->SetEnabled(false);
    Repaint();
}

void TZarelForm::FinishMotion()
{
    Playback.Finish();
    MotionTimer->SetEnabled(false);
}

void TZarelForm::StopMotion()
{
    Playback.Stop();
    MotionTimer->SetEnabled(false);
}

void TZarelForm::ColourEdgesClick(TObject*)
{
    if (!Model)
        return;
    FinishMotion();
    if (ColourEdgesItem->Checked())
        Model->SetEdgeColoursOn();
    else
        Model->SetEdgeColoursOff();
    // As a check box does: the flag, then a re-fit to the unchanged size, which redraws.
    Model->Resize(Img->width(), Img->height());
}

void TZarelForm::FullScreenClick(TObject*)
{
    // The picture re-fits on the resize that follows, as on any other.
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}
