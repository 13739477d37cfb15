#pragma once

#include <QPoint>

class QLabel;
class QWidget;

// The charts' tip: a plain-text label in the tooltip's colours that the pointer passes through.
QLabel* NewChartTipLabel(QWidget* parent);

// Shows the tip below and to the right of the pointer (in its parent's coordinates), or to
// its left or above it where the parent has no room.
void ShowChartTipAt(QLabel& tip, QPoint pointer);
