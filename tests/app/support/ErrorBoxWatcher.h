#pragma once
// Answers the next modal message box: records what it showed and presses its OK button.

#include <QMessageBox>
#include <QString>

#include <cstddef>
#include <vector>

struct TSeenBox {
    bool Seen = false;
    bool Modal = false;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

// Must be called right before the action that is to show the box; the box is answered from
// inside its own message loop.
void AnswerNextMessageBox(TSeenBox& seen);

// The same for a run of boxes shown one after another, up to count of them.
void AnswerMessageBoxes(std::vector<TSeenBox>& seen, std::size_t count);
