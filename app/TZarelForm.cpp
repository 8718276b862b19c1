#include "TZarelForm.h"

#include "TZarelIcon.h"
#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBusyCursor.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TPanel.h"

#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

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

constexpr const char* FontName = "MS Sans Serif";
constexpr int FontPixelHeight = 11;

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
    QFont font(FontName);
    font.setPixelSize(FontPixelHeight);
    font.setWeight(QFont::Normal);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    colours.setColor(QPalette::ButtonText, Qt::black);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    resize(ClientWidth, ClientHeight);
    DispatchEvent([this](QObject*) { setWindowIcon(QIcon(QPixmap::fromImage(DrawZarelIcon()))); }, this);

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
    QuitBtn = MakeButton(Panel1, QuitBtnBounds, "Quit", [this](QObject* s) { QuitBtnClick(s); });
    NextBtn = MakeButton(Panel1, NextBtnBounds, "Next", [this](QObject* s) { NextBtnClick(s); });
    PicBtn = MakeButton(Panel1, PicBtnBounds, "Pic", [this](QObject* s) { PicBtnClick(s); });
    Panel2 = MakePanel(CtrlPanel, Panel2Bounds, bvRaised, bvLowered);
    AddControl(Panel2, TAlign::alClient);
    CBConstruction = MakeCheckBox(Panel2, CBConstructionBounds, "Construction", [this](QObject* s) { CBConstructionClick(s); });
    CBLabel = MakeCheckBox(Panel2, CBLabelBounds, "Labels", [this](QObject* s) { CBLabelClick(s); });

    setTabOrder(NextBtn, QuitBtn);
    setTabOrder(QuitBtn, PicBtn);
    setTabOrder(PicBtn, CBConstruction);
    setTabOrder(CBConstruction, CBLabel);
    NextBtn->setFocus();

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnActivate = [this](QObject* s) { FormActivate(s); };
    OnResize = [this](QObject* s) { FormResize(s); };
}

void TZarelForm::FormCreate(QObject*)
{
    StepIndex = 0;
    TemplateBitmap = std::make_unique<TBitmap>(Application->SurfaceDefaults());
    TemplateBitmap->SetHeight(Img->height());
    TemplateBitmap->SetWidth(Img->width());
    Img->SetPicture(*TemplateBitmap);
    Model = std::make_unique<TZarel>(*Img->Picture());
}

void TZarelForm::FormActivate(QObject*)
{
    Update();
}

void TZarelForm::QuitBtnClick(QObject*)
{
    Application->Terminate();
}

void TZarelForm::NextBtnClick(QObject*)
{
    if (!Model)
        return;
    // Steps on large figures take seconds; the cursor says so while the loop is blocked.
    const TBusyCursor busy;
    PerformStep(*Model, static_cast<std::uint64_t>(StepIndex));
    ++StepIndex;
    if (StepIndex >= StepsPerCycle)
        StepIndex = 0;
    ZarelForm->Repaint();
}

void TZarelForm::FormResize(QObject*)
{
    if (!Model)
        return;
    Model->Resize(Img->width(), Img->height());
}

void TZarelForm::CBConstructionClick(QObject*)
{
    if (!Model)
        return;
    if (CBConstruction->Checked())
        Model->SetConstructionOn();
    else
        Model->SetConstructionOff();
    Model->Resize(Img->width(), Img->height());
}

void TZarelForm::CBLabelClick(QObject*)
{
    if (!Model)
        return;
    if (CBLabel->Checked())
        Model->SetLabelsOn();
    else
        Model->SetLabelsOff();
    Model->Resize(Img->width(), Img->height());
}

void TZarelForm::PicBtnClick(QObject*)
{
    if (!Model)
        return;
    Model->SavePicture();
}
