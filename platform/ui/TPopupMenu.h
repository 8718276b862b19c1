#pragma once
// A menu that opens where its control is right-clicked, or at the control from the keyboard, with
// items that raise OnClick. An item's shortcut works anywhere in the window, with the menu closed,
// takes no place in the keyboard order, and is shown beside the item.

#include "TNotifyEvent.h"
#include "TObject.h"

#include <QAction>
#include <QMenu>

#include <initializer_list>

class TMenuItem : public QAction, public TObject {
public:
    TMenuItem(const QString& caption, QObject* parent);

    // A check item's mark; a click on it turns the mark over before OnClick is raised.
    bool Checked() const { return isChecked(); }

    TNotifyEvent OnClick;
};

class TPopupMenu : public QMenu, public TObject {
public:
    // The window is where the items' shortcuts work.
    explicit TPopupMenu(QWidget* window);

    // Appends an item; shortcut is a key sequence such as "Ctrl+C", or null for none.
    TMenuItem* AddItem(const QString& caption, TNotifyEvent onClick, const char* shortcut = nullptr);
    // Appends an item with a check mark, clear at first.
    TMenuItem* AddCheckItem(const QString& caption, TNotifyEvent onClick, const char* shortcut = nullptr);
    // Appends a line that tells something and cannot be chosen; its caption is the owner's to set.
    TMenuItem* AddInfoLine();
    void AddSeparator();
    // The menu opens at a right-click on the control, and at its top-left corner when one of the
    // keys is pressed anywhere in the window.
    void AttachTo(QWidget* control, std::initializer_list<const char*> keys = {});

    // Raised just before the menu opens, for its items to be brought up to date.
    TNotifyEvent OnPopup;

private:
    QWidget* Window;
};
