#pragma once
// Counts the paint events a widget receives, to tell whether a repaint happened inside a handler.

#include <QEvent>
#include <QObject>

class TPaintCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};
