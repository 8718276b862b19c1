#pragma once
// The image control: shows its picture bitmap unscaled with the bitmap's top-left corner at the
// control's top-left corner, and repaints whenever the bitmap reports a change.

#include <QImage>
#include <QWidget>

#include <memory>

class TBitmap;

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    // The picture takes a copy of the bitmap and keeps that copy as its own, for good.
    void SetPicture(const TBitmap& bitmap);
    // The picture bitmap, or null while the picture is empty.
    TBitmap* Picture() const { return PictureBitmap.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TBitmap> PictureBitmap;
    // The picture as Qt draws it, converted at the first paint after a change of the bitmap:
    // a redraw reports many changes, and a window uncovered repaints with none.
    QImage Shown;
    bool ShownStale = true;
};
