/*
 * Turns a selected field into what the window shows. SelectField sets the frame caption, the grid
 * highlight and the scroll range, then plots one field or its pair. A plot gathers one value per
 * stored record, labelled with the reception's time of day, and remembers the charted fields for
 * the limit bands and the row tips.
 */
#include "ui/FieldSelection.h"

#include <QCheckBox>
#include <QGroupBox>

#include "core/TlmStore.h"
#include "ui/ChartTip.h"
#include "ui/FieldGrid.h"
#include "ui/RecordScrollBar.h"
#include "ui/RecordView.h"
#include "ui/TelemetryChart.h"

namespace {

const QColor kFirstOfPair(70, 130, 180);
const QColor kSecondOfPair(34, 139, 34);

// Characters 12..19 of the reception time: the time of day of "yyyy-MM-dd HH:mm:ss...".
QString rowLabel(const QString& rxTime)
{
    return rxTime.mid(11, 8);
}

} // namespace

FieldSelection::FieldSelection(const TlmStore& store, const FieldTexts& texts, FieldGrid& grid, QGroupBox& frame,
                               RecordScrollBar& scrollBar, RecordView& view, TelemetryChart& chart,
                               QCheckBox& barsBox)
    : store_(store), texts_(texts), grid_(grid), frame_(frame), scrollBar_(scrollBar), view_(view),
      chart_(chart), barsBox_(barsBox)
{
}

void FieldSelection::SelectField(int field, bool pair)
{
    selected_ = field;
    const QString caption = FieldCaption(field);
    const QString unit = FieldUnit(field);
    frame_.setTitle(unit.isEmpty() ? caption : caption + QStringLiteral(" (") + unit + u')');
    grid_.Highlight(field);
    // The scroll range follows the record count at each selection, so records stored since the
    // last selection can be reached.
    scrollBar_.SetMax(store_.RecordCount());
    view_.ShowRecordAtScrollBar();

    if (!pair) {
        PlotField(field);
    } else if (const auto fields = PairChartFields(field)) {
        PlotFieldPair(fields->first, fields->second);
    }
}

namespace {

struct Rows {
    QStringList labels;
    QList<QList<qreal>> columns;
};

Rows gatherRows(const TlmStore& store, std::initializer_list<int> fields)
{
    Rows rows;
    const int count = store.RecordCount();
    rows.labels.reserve(count);
    // One column per field, in the order the fields were given, each as long as the record count.
    rows.columns.resize(static_cast<qsizetype>(fields.size()));
    for (auto& column : rows.columns)
        column.reserve(count);
    for (int n = 1; n <= count; ++n) {
        const TelemetryRecord& record = store.Record(n);
        rows.labels.append(rowLabel(record.reception.text));
        int c = 0;
        for (const int field : fields)
            rows.columns[c++].append(FieldValue(field, record));
    }
    return rows;
}

} // namespace

void FieldSelection::PlotField(int field)
{
    // Only the one-field plot reads the bars box. The pair plot sets no kind and keeps the current
    // one.
    chart_.SetKind(barsBox_.isChecked() ? ChartKind::Bars : ChartKind::Lines);
    Rows rows = gatherRows(store_, {field});
    chart_.ShowRows(rows.labels, {ChartSeries{FieldCaption(field), rows.columns[0], {}}});
    // The charted fields are set before showLimits, which reads them, and DescribeRow reads them
    // later too.
    chartedFields_ = {field};
    showLimits();
    view_.ShowRecord(1);
}

void FieldSelection::PlotFieldPair(int first, int second)
{
    Rows rows = gatherRows(store_, {first, second});
    chart_.ShowRows(rows.labels,
                    {ChartSeries{FieldCaption(first), rows.columns[0], kFirstOfPair},
                     ChartSeries{FieldCaption(second), rows.columns[1], kSecondOfPair}});
    chartedFields_ = {first, second};
    showLimits();
    view_.ShowRecord(1);
}

void FieldSelection::showLimits()
{
    std::vector<LimitBand> bands;
    for (const int field : chartedFields_) {
        // Without limitsOf_ an empty list is passed, which clears any bands on show.
        if (limitsOf_) {
            const std::vector<LimitBand> more = LimitBands(field, limitsOf_(field));
            bands.insert(bands.end(), more.begin(), more.end());
        }
    }
    chart_.ShowLimits(std::move(bands));
}

void FieldSelection::PlotSelectedField()
{
    PlotField(selected_);
}

QString FieldSelection::DescribeRow(int row) const
{
    // Chart rows count from 0 while records count from 1, so row 0 is record 1.
    return ChartTipText(store_, texts_, row + 1, chartedFields_);
}
