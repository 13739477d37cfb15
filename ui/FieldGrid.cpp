/*
 * Builds and drives the field grid. The constructor places a selector, value box and unit label
 * per field on the parent, measured in twips, and groups the selectors so that clicks and
 * right-clicks come out as FieldClicked with a pair flag. A value box's background follows the
 * field's severity first and the highlight second, and paintBox repaints it whenever either
 * changes.
 */
#include "ui/FieldGrid.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>

#include "ui/FieldSelector.h"
#include "ui/PlainLabel.h"
#include "ui/Twips.h"
#include "ui/WindowLook.h"

namespace {

constexpr int COLUMNS = 3;
constexpr int COLUMN_WIDTH = 3480;
constexpr int FIRST_ROW_TOP = 600;
constexpr int ROW_HEIGHT = 240;

void setBase(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

void setWindowBackground(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, WindowLook::Background);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

FieldGrid::FieldGrid(QWidget* parent) : QObject(parent), group_(new QButtonGroup(this))
{
    for (int k = 0; k < FIELD_COUNT; ++k) {
        // Field k sits in column k % 3 and row k / 3. For example, field 7 is column 1, row 2, so
        // left is 3480 and top is 600 + 480 = 1080 twips.
        const int left = COLUMN_WIDTH * (k % COLUMNS);
        const int top = FIRST_ROW_TOP + ROW_HEIGHT * (k / COLUMNS);

        auto* selector = new FieldSelector(parent);
        selector->setObjectName(QStringLiteral("fieldSelector%1").arg(k));
        selector->setGeometry(FromTwips(120 + left, top, 1815, 255));
        setWindowBackground(selector);
        // The grid filters each selector's events to catch right-clicks, which the button group
        // does not report.
        selector->installEventFilter(this);
        // Each button's id is its field number, so idClicked and group_->id both give the field
        // back.
        group_->addButton(selector, k);
        selectors_[k] = selector;

        auto* value = new QLineEdit(parent);
        value->setObjectName(QStringLiteral("fieldValue%1").arg(k));
        value->setGeometry(FromTwips(2040 + left, top, 735, 285));
        // Slightly narrowed so that the longest word, "RECOVERY", fits the box.
        QFont narrow = value->font();
        narrow.setStretch(82);
        value->setFont(narrow);
        setBase(value, WindowLook::White);
        valueBoxes_[k] = value;

        QLabel* unit = NewPlainLabel(parent);
        unit->setObjectName(QStringLiteral("fieldUnit%1").arg(k));
        unit->setGeometry(FromTwips(2880 + left, top, 495, 255));
        setWindowBackground(unit);
        unitLabels_[k] = unit;
    }
    // Shift comes from the selector's record of the release that made this click, or otherwise
    // from the keyboard state now, which also covers keyboard activation.
    connect(group_, &QButtonGroup::idClicked, this, [this](int field) {
        const bool shift = selectors_[field]->ShiftHeldForThisClick()
                           || QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        emit FieldClicked(field, shift);
    });
}

bool FieldGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // id is -1 for any object not in the group, so only selectors get past this check.
        const int field = group_->id(qobject_cast<QAbstractButton*>(watched));
        if (field >= 0) {
            selectors_[field]->setChecked(true);
            emit FieldClicked(field, true);
            // Returning true consumes the press, so the button itself never sees the right-click.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QRadioButton* FieldGrid::Selector(int field) const
{
    return selectors_.at(field);
}

void FieldGrid::ShowFieldLabels()
{
    for (int k = 0; k < FIELD_COUNT; ++k) {
        selectors_[k]->setText(FieldCaption(k));
        // Fields without a unit keep whatever text their label already has.
        if (const QString unit = FieldUnit(k); !unit.isEmpty())
            unitLabels_[k]->setText(unit);
    }
}

void FieldGrid::ClearValues()
{
    for (QLineEdit* value : valueBoxes_)
        value->clear();
    // Setting every severity to None repaints each box as the highlight has it and removes its
    // tip.
    for (int i = 0; i < FIELD_COUNT; ++i)
        ShowJudgement(i, Severity::None, {});
}

void FieldGrid::Highlight(int field)
{
    // An exclusive group cannot unset its checked button; step out of it meanwhile.
    group_->setExclusive(false);
    // highlighted_ is set before the loop because paintBox reads it.
    highlighted_ = field;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        paintBox(i);
        if (i != field)
            selectors_[i]->setChecked(false);
    }
    group_->setExclusive(true);
}

void FieldGrid::ShowJudgement(int field, Severity severity, const QString& tip)
{
    severities_[field] = severity;
    valueBoxes_[field]->setToolTip(tip);
    paintBox(field);
}

void FieldGrid::paintBox(int field)
{
    switch (severities_[field]) {
    case Severity::Red: setBase(valueBoxes_[field], WindowLook::AlarmRed); break;
    case Severity::Yellow: setBase(valueBoxes_[field], WindowLook::AlarmYellow); break;
    case Severity::None: setBase(valueBoxes_[field], field == highlighted_ ? WindowLook::Highlight : WindowLook::White); break;
    }
}
