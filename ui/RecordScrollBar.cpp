/*
 * A horizontal record scroll bar whose range follows a record count capped at DESIGN_MAXIMUM.
 */
#include "ui/RecordScrollBar.h"

#include <algorithm>

RecordScrollBar::RecordScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
{
    setRange(1, DESIGN_MAXIMUM);
    setValue(1);
    setSingleStep(1);
    setPageStep(1);
    setTracking(false);
}

void RecordScrollBar::SetMax(int max)
{
    max_ = std::min(max, DESIGN_MAXIMUM);
    // With no records max_ is 0 for Max(), while the range stays 1..1.
    setRange(1, std::max(max_, 1));
}
