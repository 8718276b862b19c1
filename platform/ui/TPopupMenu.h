#pragma once
// A menu that opens where its control is right-clicked (or at the menu key), with items that raise
// OnClick. An item's shortcut works anywhere in the window, with the menu closed, and takes no
// place in the keyboard order.

#include "TNotifyEvent.h"
#include "TObject.h"

#include <QAction>
#include <QMenu>

class TMenuItem : public QAction, public TObject {
public:
    TMenuItem(const QString& caption, QObject* parent);

    TNotifyEvent OnClick;
};

class TPopupMenu : public QMenu, public TObject {
public:
    // The window is where the items' shortcuts work.
    explicit TPopupMenu(QWidget* window);

    // Appends an item; shortcut is a key sequence such as "Ctrl+C", or null for none.
    TMenuItem* AddItem(const QString& caption, TNotifyEvent onClick, const char* shortcut = nullptr);
    // The menu opens at a right-click on the control.
    void AttachTo(QWidget* control);

private:
    QWidget* Window;
};
