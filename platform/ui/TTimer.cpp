#include "TTimer.h"

TTimer::TTimer(QObject* owner) : QObject(owner)
{
    // To the millisecond: a coarse timer may stray by a twentieth, which frames 40 ms apart show.
    Timer.setTimerType(Qt::PreciseTimer);
    connect(&Timer, &QTimer::timeout, this, [this] { DispatchEvent(OnTimer, this); });
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled)
        Timer.start();
    else
        Timer.stop();
}
