#include "TForm.h"

#include "BitmapImage.h"
#include "FrameExtents.h"
#include "TApplication.h"
#include "TPanel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace {

// How long a window manager that offers to tell its frame may take to answer, before the window
// is centred without it.
constexpr std::chrono::milliseconds FramePatience{500};

} // namespace

TForm::TForm() : QWidget(nullptr) {}

TForm::~TForm() = default;

void TForm::Create()
{
    Loading = true;
    LoadLayout();
    Loading = false;
    DispatchEvent(OnCreate, this);
}

void TForm::Update()
{
    // Qt keeps a window's pending repaint as a posted update request; deliver it now.
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

void TForm::Repaint()
{
    repaint();
}

void TForm::Show()
{
    if (!ShownBefore) {
        ShownBefore = true;
        // The window manager is asked for its frame before the window appears, so the window is
        // centred by its outer size at once instead of moving once it is seen.
        winId();
        const TFrameExtents frame = RequestFrameExtents(*this, FramePatience).value_or(TFrameExtents{});
        const QRect screenArea = screen()->geometry();
        const QSize outer = size() + QSize(frame.Left + frame.Right, frame.Top + frame.Bottom);
        const QPoint outerTopLeft(screenArea.left() + CenteredOffset(screenArea.width(), outer.width()),
                                  screenArea.top() + CenteredOffset(screenArea.height(), outer.height()));
        // setGeometry places the client area, whatever the toolkit knows of the frame by now.
        setGeometry(QRect(outerTopLeft + QPoint(frame.Left, frame.Top), size()));
    }
    show();
}

void TForm::AddControl(QWidget* control, TAlign align)
{
    Controls.push_back({control, align});
}

void TForm::AlignControls()
{
    std::vector<TAlignItem> items;
    items.reserve(Controls.size());
    for (const TControl& control : Controls) {
        TAlignItem item;
        item.Align = control.Align;
        const QWidget* parent = control.Widget->parentWidget();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (Controls[i].Widget == parent)
                item.Parent = static_cast<int>(i);
        if (const auto* panel = dynamic_cast<const TPanel*>(control.Widget))
            item.Inset = panel->AlignInset();
        const QRect g = control.Widget->geometry();
        item.Bounds = {g.x(), g.y(), g.width(), g.height()};
        items.push_back(item);
    }
    const std::vector<TBounds> bounds = ::AlignControls(items, width(), height());
    for (std::size_t i = 0; i < Controls.size(); ++i) {
        const QRect target(bounds[i].Left, bounds[i].Top, bounds[i].Width, bounds[i].Height);
        if (Controls[i].Widget->geometry() != target)
            Controls[i].Widget->setGeometry(target);
    }
}

void TForm::SetFont(const TFormFont& font)
{
    QFont qtFont(QString::fromStdString(font.Name));
    qtFont.setPixelSize(font.PixelHeight);
    qtFont.setWeight(QFont::Normal);
    setFont(qtFont);
    // Qt keeps a text colour per role; the window's, the buttons' and the boxes' all follow the font.
    QPalette colours = palette();
    const QColor text = ToQColor(font.Color);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        colours.setColor(role, text);
    setPalette(colours);
}

void TForm::SetIcon(const TBitmap& icon, TColor clear)
{
    setWindowIcon(QIcon(QPixmap::fromImage(BitmapToImage(icon, clear))));
}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !Loading)
        DispatchEvent(OnActivate, this);
    return handled;
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    DispatchEvent([this](TObject*) { AlignControls(); }, this);
    if (!Loading)
        DispatchEvent(OnResize, this);
}

void TForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (Application && Application->MainForm == this)
        Application->Terminate();
}

int CenteredOffset(int screenSize, int windowSize)
{
    return std::max(0, (screenSize - windowSize) / 2);
}
