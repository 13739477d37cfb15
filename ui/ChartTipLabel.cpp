/*
 * Creates and places the floating tip label that the charts share. NewChartTipLabel builds it
 * hidden, and ShowChartTipAt moves it next to the pointer, inside the parent's bounds, and shows
 * it.
 */
#include "ui/ChartTipLabel.h"

#include <QLabel>

#include "ui/PlainLabel.h"

namespace {

constexpr int TIP_OFFSET = 16;

} // namespace

QLabel* NewChartTipLabel(QWidget* parent)
{
    QLabel* tip = NewPlainLabel(parent);
    tip->setFrameShape(QFrame::Box);
    tip->setMargin(3);
    tip->setForegroundRole(QPalette::ToolTipText);
    tip->setBackgroundRole(QPalette::ToolTipBase);
    tip->setAutoFillBackground(true);
    // Mouse events pass through the tip to the widget beneath, so the chart keeps getting the
    // pointer's moves while the tip covers it.
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    tip->hide();
    return tip;
}

void ShowChartTipAt(QLabel& tip, QPoint pointer)
{
    const QWidget* area = tip.parentWidget();
    QPoint place = pointer + QPoint(TIP_OFFSET, TIP_OFFSET);
    // Flips the tip to the left where it would cross the right edge. For example, with the parent
    // 400 wide, the tip 120 and the pointer at x 300: 316 + 120 > 400, so x becomes 300 - 16 - 120
    // = 164.
    if (place.x() + tip.width() > area->width())
        place.setX(pointer.x() - TIP_OFFSET - tip.width());
    if (place.y() + tip.height() > area->height())
        place.setY(pointer.y() - TIP_OFFSET - tip.height());
    tip.move(place);
    tip.show();
    tip.raise();
}
