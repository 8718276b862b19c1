#pragma once
// A push button that is never a default button: Enter (like Space) presses it when it has the
// keyboard focus.

#include "TNotifyEvent.h"
#include "TObject.h"

#include <QPushButton>

class TButton : public QPushButton, public TObject {
public:
    explicit TButton(QWidget* parent);

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
