#pragma once

#include <QRect>

class QWidget;

// Where a window of `size` (frame included) opens beside `beside` (a frame) within the
// screen's `available` area, `gap` pixels apart: to its right where it fits, else to its
// left, else over it, shifted into the area; shrunk to the area where it is larger.
QRect PlaceBeside(QSize size, const QRect& beside, const QRect& available, int gap);

// Places `window`, not yet shown, beside `beside` on its screen, as PlaceBeside says: its
// frame taken to be as deep as the main window's.
void OpenBeside(QWidget& window, const QWidget& beside);
