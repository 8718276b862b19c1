#pragma once
// The controls' style with every size in pixels. Qt's styles grow their metrics (a check box's
// square, margins) with the screen's resolution, but the window's layout is fixed in pixels and
// its font too, so a grown square pushes a caption out of its box: here every metric is the one
// the style gives at its base resolution of 96 pixels per inch.

#include <QProxyStyle>

class TPixelStyle : public QProxyStyle {
public:
    // Takes ownership of the style it keeps to pixels.
    explicit TPixelStyle(QStyle* base);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
