#include "ErrorBoxWatcher.h"

#include <QApplication>
#include <QAbstractButton>
#include <QTimer>

void AnswerNextMessageBox(TSeenBox& seen)
{
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.Seen = true;
        seen.Modal = box->isModal();
        seen.Title = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
        seen.Buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
}
