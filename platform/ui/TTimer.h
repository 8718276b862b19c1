#pragma once
// A timer that raises OnTimer every Interval milliseconds while it is enabled, from the message
// loop: between two of its events the window answers the user as always.

#include "TNotifyEvent.h"
#include "TObject.h"

#include <QObject>
#include <QTimer>

class TTimer : public QObject, public TObject {
public:
    explicit TTimer(QObject* owner);

    void SetInterval(int milliseconds) { Timer.setInterval(milliseconds); }
    void SetEnabled(bool enabled);
    bool Enabled() const { return Timer.isActive(); }

    TNotifyEvent OnTimer;

private:
    QTimer Timer;
};
