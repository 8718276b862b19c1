#include "TCheckBox.h"

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setTristate(false);
    setLayoutDirection(Qt::LeftToRight);
    // clicked is raised by user input only; setChecked does not raise it.
    connect(this, &QCheckBox::clicked, this, [this] { DispatchEvent(OnClick, this); });
}
