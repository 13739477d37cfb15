#pragma once

#include <QScrollBar>

// The record scroll bar. Its maximum follows the record count and may fall below its
// minimum of 1 (no records); the bar then stays at 1 and Max() reports the count.
// valueChanged fires for program-made changes too, and only on release while dragging.
class RecordScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int DESIGN_MAXIMUM = 32767;

    explicit RecordScrollBar(QWidget* parent);

    int Max() const { return max_; }
    void SetMax(int max);

private:
    int max_ = DESIGN_MAXIMUM;
};
