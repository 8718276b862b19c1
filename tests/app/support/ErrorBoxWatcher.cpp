/*
 * Answers modal message boxes from inside their own message loops. A zero-delay timer is queued
 * before the box opens, fires once the box's loop runs, records what the box shows and clicks OK.
 * For a run of boxes the timer queues itself again until enough are answered or the turns run out.
 */
#include "ErrorBoxWatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

namespace {

// How many turns of the message loop a run of boxes may leave between one box and the next.
constexpr int TurnsBetweenBoxes = 200;

QMessageBox* ShownBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

TSeenBox Answer(QMessageBox& box)
{
    TSeenBox seen;
    seen.Seen = true;
    seen.Modal = box.isModal();
    seen.Title = box.windowTitle();
    seen.Text = box.text();
    seen.Icon = box.icon();
    seen.Buttons = box.standardButtons();
    // Everything is read before this click, which closes the box.
    box.button(QMessageBox::Ok)->click();
    return seen;
}

void AnswerBoxes(std::vector<TSeenBox>& seen, std::size_t count, int turnsLeft)
{
    // The list is captured by reference and must outlive every queued turn.
    QTimer::singleShot(0, [&seen, count, turnsLeft] {
        if (QMessageBox* box = ShownBox())
            seen.push_back(Answer(*box));
        if (seen.size() < count && turnsLeft > 0)
            AnswerBoxes(seen, count, turnsLeft - 1);
    });
}

} // namespace

void AnswerNextMessageBox(TSeenBox& seen)
{
    QTimer::singleShot(0, [&seen] {
        if (QMessageBox* box = ShownBox())
            seen = Answer(*box);
    });
}

void AnswerMessageBoxes(std::vector<TSeenBox>& seen, std::size_t count)
{
    AnswerBoxes(seen, count, TurnsBetweenBoxes);
}
