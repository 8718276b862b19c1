#pragma once
// A two-state check box with its box left of the text. OnClick runs after each change of the
// checked state by the user, never when the program sets the state.

#include "TNotifyEvent.h"
#include "TObject.h"

#include <QCheckBox>

class TCheckBox : public QCheckBox, public TObject {
public:
    explicit TCheckBox(QWidget* parent);

    TNotifyEvent OnClick;

    bool Checked() const { return isChecked(); }
};
