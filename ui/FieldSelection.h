#pragma once

#include <functional>

#include <QList>
#include <QString>

#include "limits/FieldLimits.h"

class FieldGrid;
class QCheckBox;
class QGroupBox;
class RecordScrollBar;
class FieldTexts;
class RecordView;
class TelemetryChart;
class TlmStore;

// Selecting a field: highlight, frame caption, position, then its chart over all records
// (or the chart of its pair) with the spans beyond its limits.
class FieldSelection {
public:
    FieldSelection(const TlmStore& store, const FieldTexts& texts, FieldGrid& grid, QGroupBox& frame,
                   RecordScrollBar& scrollBar, RecordView& view, TelemetryChart& chart, QCheckBox& barsBox);

    void SelectField(int field, bool pair = false);
    void PlotField(int field);
    void PlotFieldPair(int first, int second);
    // The bar/line box changed: the one-field chart of the selected field, nothing else.
    void PlotSelectedField();
    int SelectedField() const { return selected_; }
    // The chart tip for a row of the chart on show.
    QString DescribeRow(int row) const;
    // Where the limits of a field charted come from; none: no limits are drawn.
    void SetLimitsOf(std::function<const FieldLimits&(int field)> limitsOf) { limitsOf_ = std::move(limitsOf); }

private:
    const TlmStore& store_;
    const FieldTexts& texts_;
    int selected_ = 0;
    FieldGrid& grid_;
    QGroupBox& frame_;
    RecordScrollBar& scrollBar_;
    RecordView& view_;
    TelemetryChart& chart_;
    QCheckBox& barsBox_;
    QList<int> chartedFields_;
    std::function<const FieldLimits&(int field)> limitsOf_;

    void showLimits();
};
