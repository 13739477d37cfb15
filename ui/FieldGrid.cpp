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
        const int left = COLUMN_WIDTH * (k % COLUMNS);
        const int top = FIRST_ROW_TOP + ROW_HEIGHT * (k / COLUMNS);

        auto* option = new FieldSelector(parent);
        option->setObjectName(QStringLiteral("Option1_%1").arg(k));
        option->setGeometry(FromTwips(120 + left, top, 1815, 255));
        setWindowBackground(option);
        option->installEventFilter(this);
        group_->addButton(option, k);
        options_[k] = option;

        auto* value = new QLineEdit(parent);
        value->setObjectName(QStringLiteral("Text1_%1").arg(k));
        value->setGeometry(FromTwips(2040 + left, top, 735, 285));
        // Slightly narrowed so that the longest word, "RECOVERY", fits the box.
        QFont narrow = value->font();
        narrow.setStretch(82);
        value->setFont(narrow);
        setBase(value, WindowLook::White);
        values_[k] = value;

        QLabel* unit = NewPlainLabel(parent);
        unit->setObjectName(QStringLiteral("Label1_%1").arg(k));
        unit->setGeometry(FromTwips(2880 + left, top, 495, 255));
        setWindowBackground(unit);
        units_[k] = unit;
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int field) {
        const bool shift = options_[field]->ShiftHeldForThisClick()
                           || QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
        emit FieldClicked(field, shift);
    });
}

bool FieldGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const int field = group_->id(qobject_cast<QAbstractButton*>(watched));
        if (field >= 0) {
            options_[field]->setChecked(true);
            emit FieldClicked(field, true);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QRadioButton* FieldGrid::Option1(int field) const
{
    return options_.at(field);
}

void FieldGrid::SetFieldCaption(int field, const QString& caption)
{
    options_.at(field)->setText(caption);
}

void FieldGrid::SetFieldUnit(int field, const QString& unit)
{
    units_.at(field)->setText(unit);
}

void FieldGrid::ClearValues()
{
    for (QLineEdit* value : values_)
        value->clear();
}

void FieldGrid::Highlight(int field)
{
    // An exclusive group cannot unset its checked button; step out of it meanwhile.
    group_->setExclusive(false);
    for (int i = 0; i < FIELD_COUNT; ++i) {
        setBase(values_[i], i == field ? WindowLook::Highlight : WindowLook::White);
        if (i != field)
            options_[i]->setChecked(false);
    }
    group_->setExclusive(true);
}
