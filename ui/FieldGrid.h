#pragma once

#include <array>

#include <QObject>

#include "core/FieldLabels.h"
#include "core/FieldTable.h"

class FieldSelector;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// The grid of the 67 fields: per field a selector (Option1), a value box (Text1) and a
// unit label (Label1), three columns to a row.
class FieldGrid : public QObject, public FieldLabelSink {
    Q_OBJECT
public:
    explicit FieldGrid(QWidget* parent);

    void SetFieldCaption(int field, const QString& caption) override;
    void SetFieldUnit(int field, const QString& unit) override;

    QRadioButton* Option1(int field) const;
    QLineEdit* Text1(int field) const { return values_.at(field); }

    void ClearValues();
    // Light yellow behind field k's value box, white behind the others; no other selector set.
    void Highlight(int field);

signals:
    // A selector was clicked; `pair` when Shift was held or it was a right-click.
    void FieldClicked(int field, bool pair);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<FieldSelector*, FIELD_COUNT> options_{};
    std::array<QLineEdit*, FIELD_COUNT> values_{};
    std::array<QLabel*, FIELD_COUNT> units_{};
    QButtonGroup* group_;
};
