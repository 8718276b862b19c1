#include "TPanel.h"

#include <QPainter>
#include <QPalette>

namespace {

int BevelCount(TBevelCut outer, TBevelCut inner)
{
    return (outer != TBevelCut::bvNone ? 1 : 0) + (inner != TBevelCut::bvNone ? 1 : 0);
}

// One bevel on the border of the box: the top row and left column in topLeft, the right column
// and bottom row in bottomRight (which owns the bottom-left and top-right corners).
void DrawBevel(QPainter& painter, const QRect& box, const QColor& topLeft, const QColor& bottomRight)
{
    const int w = box.width();
    const int h = box.height();
    if (w <= 0 || h <= 0)
        return;
    painter.fillRect(box.left(), box.top(), w - 1, 1, topLeft);
    painter.fillRect(box.left(), box.top(), 1, h - 1, topLeft);
    painter.fillRect(box.right(), box.top(), 1, h, bottomRight);
    painter.fillRect(box.left(), box.bottom(), w, 1, bottomRight);
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

int TPanel::AlignInset() const
{
    return BevelWidth * BevelCount(BevelOuter, BevelInner);
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));
    QRect box = rect();
    for (TBevelCut bevel : {BevelOuter, BevelInner}) {
        if (bevel == TBevelCut::bvNone)
            continue;
        const QColor light = colours.color(QPalette::Light);
        const QColor dark = colours.color(QPalette::Dark);
        if (bevel == TBevelCut::bvRaised)
            DrawBevel(painter, box, light, dark);
        else
            DrawBevel(painter, box, dark, light);
        box.adjust(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth);
    }
}
