/*
 * Computes where a new window opens next to another and keeps it within the screen's available
 * area. OpenBeside turns the result into a widget's client size and position.
 */
#include "ui/WindowPlacement.h"

#include <algorithm>

#include <QScreen>
#include <QWidget>

namespace {

// The window moved into the area where it is not wholly in it, shrunk where it is larger.
QRect keepWithin(const QRect& window, const QRect& available)
{
    const QSize size = window.size().boundedTo(available.size());
    // right() is inclusive, so right()+1-width is the last x at which the window still fits. For
    // example, an area of 0..1919 and a width of 400 give at most 1520.
    const int x = std::clamp(window.x(), available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(window.y(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

} // namespace

QRect PlaceBeside(QSize size, const QRect& beside, const QRect& available, int gap)
{
    size = size.boundedTo(available.size());
    const int right = beside.right() + 1 + gap;
    const int left = beside.left() - gap - size.width();
    // The window goes to the right side when it ends by the area's edge, else to the left when it
    // starts inside the area, else over beside, at its left edge.
    const int x = right + size.width() <= available.right() + 1 ? right : left >= available.left() ? left : beside.left();
    return keepWithin(QRect(QPoint(x, beside.top()), size), available);
}

void OpenBeside(QWidget& window, const QWidget& beside)
{
    const QScreen* screen = beside.screen();
    if (!screen)
        return;
    // The frame's depth is measured on beside and added to or taken from the window's client size.
    const QSize frame = beside.frameGeometry().size() - beside.size();
    const QRect placed = PlaceBeside(window.size() + frame, beside.frameGeometry(), screen->availableGeometry(), 8);
    window.resize(placed.size() - frame);
    window.move(placed.topLeft());
}
