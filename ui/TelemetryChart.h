#pragma once

#include <functional>
#include <optional>

#include <QChartView>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include "ui/ChartPainting.h"
#include "ui/ChartScale.h"
#include "ui/LimitPainting.h"
#include "ui/RowLabelRoom.h"
#include "ui/RowWindow.h"

class QAbstractSeries;
class QBarSeries;
class QChart;
class QLabel;
class QLineSeries;
class QPainter;
class QValueAxis;

enum class ChartKind { Bars, Lines };

struct ChartSeries {
    QString name;                 // legend text
    QList<qreal> values;          // one per row
    std::optional<QColor> colour; // fill/line colour; none = the chart's own colour
};

// The chart below the field grid: one or two series over the stored records, as bars or
// as lines. Row r sits at x = r; below the plot the rows in view are labelled with their
// texts. The user explores it: a tip names the row under the pointer, a click picks a
// row, the wheel zooms the rows around the pointer, a drag pans, a double-click or Escape
// shows all rows again; with the focus, Left/Right/Home/End ask for another record and
// +/- zoom.
class TelemetryChart : public QChartView {
    Q_OBJECT
public:
    explicit TelemetryChart(QWidget* parent = nullptr);

    // Replaces rows, labels and series in one go; the chart kind stays as last set. All
    // rows in view stay all in view; a zoomed view stays where it was.
    void ShowRows(const QStringList& rowLabels, const QList<ChartSeries>& series);
    // Draws the data on show again with the given kind.
    void SetKind(ChartKind kind);
    // The text of the tip for a row; no tip without it.
    void SetRowDescription(std::function<QString(int row)> describe) { describe_ = std::move(describe); }
    void ShowAllRows();
    // The spans beyond the limits of the fields on show, drawn under the data.
    void ShowLimits(std::vector<LimitBand> bands);
    const std::vector<LimitBand>& Limits() const { return limits_; }

    ChartKind Kind() const { return kind_; }
    // The pen of the series on show: 1 pixel around bars, thick for lines.
    qreal PenWidth() const;
    // What CategoryLabelStep gave for the rows in view: their ticks stand every LabelStep
    // rows, or with the automatic scale at every row.
    int LabelStep() const { return labelStep_; }
    int RowCount() const { return static_cast<int>(rowLabels_.size()); }
    QStringList RowLabels() const { return rowLabels_; }
    const RowWindow& RowsInView() const { return window_; }
    // The labels the row axis puts up, in order: of every k-th tick in view, as many as
    // stand apart at the chart's size and font, and of the last row in view (LabelledRows).
    QStringList ShownLabels() const;
    // The rows in view that have a tick.
    QList<int> Ticks() const { return tickRows(); }
    // Where those labels stand, in viewport coordinates.
    QList<QRectF> ShownLabelRects() const;
    // Names, values and colours as the chart draws them.
    QList<ChartSeries> Series() const;
    // The value axis's range.
    std::pair<qreal, qreal> ValueRange() const;

signals:
    void RowClicked(int row);
    void RecordStepRequested(int step);
    void RecordEndRequested(bool last);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void keepRoomForRowLabels();
    void showData();
    void showView();
    void attach(QAbstractSeries* series);
    void dropLines(qsizetype keep);
    void showBars();
    void showLines();
    void showValueRange();
    QColor seriesColour(int index) const;
    QList<int> tickRows() const;
    QList<int> labelledRows() const;
    // The rows and values on the plot area, in viewport (and scene) coordinates.
    PlotMapping mapping() const;
    // The row under a viewport position on the plot; none elsewhere.
    std::optional<int> rowAt(QPointF position) const;
    void zoom(double factor, double anchor);
    void showTip(QPointF position);
    void hideTip();

    QChart* chart_;
    QValueAxis* rowAxis_;
    QValueAxis* valueAxis_;
    // Per series one line, or one bar set (without values: the bars are drawn over the
    // scene) that is on the chart only as long as the kind is Bars.
    QBarSeries* bars_;
    QList<QLineSeries*> lines_;
    QList<QColor> themeColours_;
    QLabel* tip_;

    ChartKind kind_ = ChartKind::Bars;
    QStringList rowLabels_;
    RowLabelRoom labelRoom_;
    // The legend's own margin above its entries, below the row labels' room.
    qreal legendTopMargin_ = 0;
    QList<ChartSeries> series_;
    RowWindow window_;
    int labelStep_ = 0;
    std::function<QString(int row)> describe_;
    std::vector<LimitBand> limits_;

    // A press on the plot: a click unless it moves far enough to be a drag.
    std::optional<QPointF> pressedAt_;
    int firstAtPress_ = 0;
    bool dragging_ = false;
};
