#pragma once

#include <QList>
#include <QString>

class FieldGrid;
class QCheckBox;
class QGroupBox;
class RecordScrollBar;
class FieldTexts;
class RecordView;
class TelemetryChart;
class TlmStore;

// Selecting a field: highlight, frame caption, position, then its chart over all records
// (or the chart of its pair).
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
};
