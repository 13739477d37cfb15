#pragma once

#include <array>

#include <QObject>

#include "core/FieldTable.h"
#include "limits/FieldLimits.h"

class FieldSelector;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// The grid of the 67 fields: per field a selector, a value box and a unit label, three
// columns to a row.
class FieldGrid : public QObject {
    Q_OBJECT
public:
    explicit FieldGrid(QWidget* parent);

    // Every selector captioned from the field table, and the unit labels of the fields
    // that have a unit.
    void ShowFieldLabels();

    QRadioButton* Selector(int field) const;
    QLineEdit* ValueBox(int field) const { return valueBoxes_.at(field); }

    void ClearValues();
    // Light yellow behind field k's value box, white behind the others; no other selector set.
    void Highlight(int field);
    // A value beyond a limit: yellow or red behind its box, whatever the highlight, and a tip
    // that says which limit; Severity::None: as the highlight has it, and no tip.
    void ShowJudgement(int field, Severity severity, const QString& tip);

signals:
    // A selector was clicked; `pair` when Shift was held or it was a right-click.
    void FieldClicked(int field, bool pair);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintBox(int field);

    std::array<FieldSelector*, FIELD_COUNT> selectors_{};
    std::array<QLineEdit*, FIELD_COUNT> valueBoxes_{};
    std::array<QLabel*, FIELD_COUNT> unitLabels_{};
    std::array<Severity, FIELD_COUNT> severities_{};
    int highlighted_ = -1;
    QButtonGroup* group_;
};
