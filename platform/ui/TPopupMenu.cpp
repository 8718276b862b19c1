/*
 * Builds a context menu whose items and opening keys are Qt actions. The same action sits in the
 * menu and, if it has a shortcut, in the window, so a click and a key press both reach OnClick
 * through DispatchEvent. The window given at construction must outlast the calls that add items or
 * attach controls.
 */
#include "TPopupMenu.h"

#include <QKeySequence>

TMenuItem::TMenuItem(const QString& caption, QObject* parent) : QAction(caption, parent)
{
    connect(this, &QAction::triggered, this, [this] { DispatchEvent(OnClick, this); });
}

TPopupMenu::TPopupMenu(QWidget* window) : QMenu(window), Window(window)
{
    // Raised however the menu is opened, by mouse or key, so OnPopup is the one place to refresh
    // items.
    connect(this, &QMenu::aboutToShow, this, [this] { DispatchEvent(OnPopup, this); });
}

TMenuItem* TPopupMenu::AddItem(const QString& caption, TNotifyEvent onClick, const char* shortcut)
{
    auto* item = new TMenuItem(caption, this);
    item->OnClick = std::move(onClick);
    if (shortcut != nullptr) {
        item->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        item->setShortcutContext(Qt::WindowShortcut);
        // Shown beside the item on every platform, whatever its style would have.
        item->setShortcutVisibleInContextMenu(true);
        // A shortcut works only for an action its window holds.
        Window->addAction(item);
    }
    addAction(item);
    return item;
}

TMenuItem* TPopupMenu::AddCheckItem(const QString& caption, TNotifyEvent onClick, const char* shortcut)
{
    TMenuItem* item = AddItem(caption, std::move(onClick), shortcut);
    item->setCheckable(true);
    return item;
}

TMenuItem* TPopupMenu::AddInfoLine()
{
    // Gets no OnClick, and being disabled it cannot be triggered.
    auto* item = new TMenuItem(QString(), this);
    item->setEnabled(false);
    addAction(item);
    return item;
}

void TPopupMenu::AddSeparator()
{
    addSeparator();
}

void TPopupMenu::AttachTo(QWidget* control, std::initializer_list<const char*> keys)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the control's own coordinates, while popup wants screen coordinates.
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint& at) { popup(control->mapToGlobal(at)); });
    for (const char* key : keys) {
        auto* opener = new QAction(this);
        opener->setShortcut(QKeySequence(QString::fromLatin1(key)));
        opener->setShortcutContext(Qt::WindowShortcut);
        connect(opener, &QAction::triggered, this, [this, control] { popup(control->mapToGlobal(QPoint(0, 0))); });
        // Added to the window but not to the menu, so the key works without showing up as an item.
        Window->addAction(opener);
    }
}
