#pragma once

#include <optional>

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QAbstractSeries;
class QBarSeries;
class QChart;
class QLineSeries;
class QPainter;
class QValueAxis;

enum class ChartKind { Bars, Lines };

struct ChartSeries {
    QString name;                 // legend text
    QList<qreal> values;          // one per row
    std::optional<QColor> colour; // fill/line colour; none = the chart's own colour
};

// A label and a tick every D rows above 100 rows, D = rows / 50 rounded half to even
// (101 -> 2, 125 -> 2, 175 -> 4, 1000 -> 20); 0 means automatic (up to 100 rows).
int CategoryLabelStep(int rows);

// The chart below the field grid: one or two series over the stored records, as bars or
// as lines. Row r sits at x = r; the category axis below labels the rows with their texts.
class TelemetryChart : public QChartView {
public:
    explicit TelemetryChart(QWidget* parent = nullptr);

    // Replaces rows, labels and series in one go; the chart kind stays as last set.
    void ShowRows(const QStringList& rowLabels, const QList<ChartSeries>& series);
    // Draws the data on show again with the given kind.
    void SetKind(ChartKind kind);

    ChartKind Kind() const { return kind_; }
    // The pen of the series on show: 1 pixel around bars, thick for lines.
    qreal PenWidth() const;
    // What CategoryLabelStep gave for the rows on show.
    int LabelStep() const { return labelStep_; }
    int RowCount() const { return static_cast<int>(rowLabels_.size()); }
    QStringList RowLabels() const { return rowLabels_; }
    // The labels the category axis puts up, in order: every LabelStep-th row's, or with
    // the automatic scale every row's (drawn where there is room between them).
    QStringList ShownLabels() const;
    // Names, values and colours as the chart draws them.
    QList<ChartSeries> Series() const;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void keepRoomForRowLabels();
    void showData();
    void attach(QAbstractSeries* series);
    void dropLines(qsizetype keep);
    void showBars();
    void showLines();
    void showValueRange();
    QList<qreal> valuesOnShow(int index) const;
    QColor seriesColour(int index) const;
    QList<int> labelledRows() const;
    // Where a value point lands on the plot area.
    QPointF onPlot(const QRectF& plot, qreal x, qreal y) const;
    void drawBars(QPainter* painter, const QRectF& plot) const;
    void drawRowAxis(QPainter* painter, const QRectF& plot) const;

    QChart* chart_;
    QValueAxis* rowAxis_;
    QValueAxis* valueAxis_;
    // Per series one line, or one bar set (without values: the bars are drawn over the
    // scene) that is on the chart only as long as the kind is Bars.
    QBarSeries* bars_;
    QList<QLineSeries*> lines_;
    QList<QColor> themeColours_;

    ChartKind kind_ = ChartKind::Bars;
    QStringList rowLabels_;
    QList<ChartSeries> series_;
    int labelStep_ = 0;
};
