#pragma once

#include <QList>
#include <QString>

class FieldGrid;
class QCheckBox;
class QGroupBox;
class RecordScrollBar;
class RecordView;
class Telemetry;
class TelemetryChart;

// Selecting a field: highlight, frame caption, position, then its chart over all records
// (or the chart of its pair).
class FieldSelection {
public:
    FieldSelection(Telemetry& telemetry, FieldGrid& grid, QGroupBox& frame, RecordScrollBar& scrollBar,
                   RecordView& view, TelemetryChart& chart, QCheckBox& barsBox);

    void SelectField(int field, bool pair = false);
    void PlotField(int field);
    void PlotFieldPair(int first, int second);
    // The bar/line box changed: the one-field chart of the selected field, nothing else.
    void PlotSelectedField();
    int SelectedField() const;
    // The chart tip for a row of the chart on show.
    QString DescribeRow(int row) const;

private:
    Telemetry& telemetry_;
    FieldGrid& grid_;
    QGroupBox& frame_;
    RecordScrollBar& scrollBar_;
    RecordView& view_;
    TelemetryChart& chart_;
    QCheckBox& barsBox_;
    QList<int> chartedFields_;
};
