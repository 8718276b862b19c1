/*
 * Draws a private copy of a bitmap. A change only marks the converted image stale and asks for a
 * repaint; the next paint converts once, however many changes came before.
 */
#include "TImage.h"

#include "BitmapImage.h"
#include "platform/graphics/TBitmap.h"

#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

TImage::~TImage() = default;

void TImage::SetPicture(const TBitmap& bitmap)
{
    auto copy = std::make_unique<TBitmap>(bitmap);
    // The bitmap belongs to this control, so the subscription lives exactly as long as both.
    copy->Subscribe([this] {
        ShownStale = true;
        update();
    });
    // Frees the previous copy, so a pointer taken earlier from Picture() no longer holds.
    PictureBitmap = std::move(copy);
    ShownStale = true;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (!PictureBitmap || PictureBitmap->Width() == 0 || PictureBitmap->Height() == 0)
        return;
    if (ShownStale) {
        Shown = BitmapToImage(*PictureBitmap);
        ShownStale = false;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), Shown);
}
