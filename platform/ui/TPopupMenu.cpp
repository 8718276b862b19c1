#include "TPopupMenu.h"

#include <QKeySequence>

TMenuItem::TMenuItem(const QString& caption, QObject* parent) : QAction(caption, parent)
{
    connect(this, &QAction::triggered, this, [this] { DispatchEvent(OnClick, this); });
}

TPopupMenu::TPopupMenu(QWidget* window) : QMenu(window), Window(window)
{
}

TMenuItem* TPopupMenu::AddItem(const QString& caption, TNotifyEvent onClick, const char* shortcut)
{
    auto* item = new TMenuItem(caption, this);
    item->OnClick = std::move(onClick);
    if (shortcut != nullptr) {
        item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        item->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only for an action its window holds.
        Window->addAction(item);
    }
    addAction(item);
    return item;
}

void TPopupMenu::AttachTo(QWidget* control)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint& at) { popup(control->mapToGlobal(at)); });
}
