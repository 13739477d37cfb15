#pragma once

#include <QEvent>
#include <QObject>

// Counts the paint events of a widget it filters, so a step that painted nothing shows.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
