#include "TPixelStyle.h"

#include <QCoreApplication>

namespace {

// Qt's styles ask this attribute before the screen or the option for the resolution to scale
// by; it is on only while the style computes, so the screen's own resolution stays what the
// rest of the program reads.
class TBaseResolution {
public:
    TBaseResolution() : WasOn(QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
    {
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    }
    ~TBaseResolution() { QCoreApplication::setAttribute(Qt::AA_Use96Dpi, WasOn); }
    TBaseResolution(const TBaseResolution&) = delete;
    TBaseResolution& operator=(const TBaseResolution&) = delete;

private:
    bool WasOn;
};

} // namespace

TPixelStyle::TPixelStyle(QStyle* base) : QProxyStyle(base) {}

int TPixelStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const TBaseResolution atBase;
    return QProxyStyle::pixelMetric(metric, option, widget);
}
