#pragma once

#include <QMouseEvent>
#include <QRadioButton>
#include <QScopedValueRollback>

// A field's option button. It knows whether Shift was held for the mouse click it is
// reporting, and only while it reports it: a Shift-click released elsewhere is no click,
// and leaves nothing behind for the next selection.
class FieldSelector final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

    bool ShiftHeldForThisClick() const { return shiftForClick_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QScopedValueRollback shift(shiftForClick_, event->modifiers().testFlag(Qt::ShiftModifier));
        QRadioButton::mouseReleaseEvent(event);
    }

private:
    bool shiftForClick_ = false;
};
