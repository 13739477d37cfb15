/*
 * A lamp that repaints only when its fill colour actually changes.
 */
#include "ui/StateLamp.h"

#include <QPainter>

StateLamp::StateLamp(QWidget* parent) : QWidget(parent) {}

void StateLamp::SetFillColor(const QColor& colour)
{
    if (fill_ == colour)
        return;
    fill_ = colour;
    update();
}

void StateLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(fill_);
    // The rectangle is shrunk by one pixel so the black outline's right and bottom edges stay
    // inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
