/*
 * Tests TelemetryChart, a chart view that shows labelled rows of values as bars or lines, and the
 * free functions that lay out its row labels (CategoryLabelStep, LabelledRows, RowLabelRects).
 * Some tests check only the chart's accessors: kind, rows, series, colours, ticks and shown
 * labels. Others show the chart offscreen at its window size, grab it as an image, and compare
 * exact pixel colours at points mapped from chart values through ShownChart's coordinate chain.
 * The pixel tests depend on series being drawn in exact solid colours, so a colour found inside
 * the plot proves its series is drawn there.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <QAbstractAxis>
#include <QAbstractBarSeries>
#include <QApplication>
#include <QChart>
#include <QFontMetricsF>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QScopeGuard>
#include <QTime>
#include <QtMath>

#include "ui/TelemetryChart.h"

namespace {

// The colours given to a pair of series. The tests pass them in, expect them back from Series(),
// and look for them in the picture.
const QColor kFirstOfPair(70, 130, 180);
const QColor kSecondOfPair(34, 139, 34);

// Reception times of a pass, one record every 30 seconds, as the window labels its rows.
QStringList timeLabels(int rows)
{
    // Each row is 30 seconds after the last from 08:00:00; row 3, for example, is "08:01:30". Even
    // 1000 rows end at 16:19:30, so every label is distinct, which the indexOf in the tick test
    // needs.
    QStringList labels;
    for (int row = 0; row < rows; ++row)
        labels.append(QTime(8, 0, 0).addSecs(30 * row).toString(QStringLiteral("HH:mm:ss")));
    return labels;
}

QList<qreal> constant(int rows, qreal value)
{
    return QList<qreal>(rows, value);
}

QList<ChartSeries> pair(int rows, qreal first, qreal second)
{
    // Both series carry explicit colours, unlike the single series used elsewhere, whose colour
    // the chart chooses.
    return {{QStringLiteral("Batt Curr In"), constant(rows, first), kFirstOfPair},
            {QStringLiteral("Batt Curr Out"), constant(rows, second), kSecondOfPair}};
}

// Both edges of the area are included. Colours must match exactly, so blended edge pixels do not
// count.
bool shows(const QImage& picture, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

// A chart at its size in the window, laid out and on screen (offscreen).
struct ShownChart {
    TelemetryChart chart;

    ShownChart()
    {
        // The size the chart has in the window. The overlap test takes its plot area from this
        // layout.
        chart.resize(673, 305);
        chart.show();
        settle();
    }

    // Processing events lets the chart finish layout and pending repaints before anything is
    // measured or grabbed.
    void settle() { QCoreApplication::processEvents(); }

    QImage picture()
    {
        settle();
        return chart.grab().toImage();
    }

    // Where a point of the chart lands in the picture.
    QPoint inPicture(QPointF inChart) const
    {
        // Chart coordinates go to the scene, then to view coordinates (rounded to whole pixels),
        // then to the widget, adding the viewport's offset inside the frame.
        const QPoint inView = chart.mapFromScene(chart.chart()->mapToScene(inChart));
        return chart.viewport()->mapTo(&chart, inView);
    }

    QRect inPicture(QRectF inChart) const
    {
        // A QRect built from two points includes both corners.
        return QRect(inPicture(inChart.topLeft()), inPicture(inChart.bottomRight()));
    }

    // Where a value lands in the picture.
    QPoint pixelOf(QPointF value) const
    {
        QChart* qchart = chart.chart();
        // Values are mapped through the first series' axes, so they are given as (row, value).
        return inPicture(qchart->mapToPosition(value, qchart->series().constFirst()));
    }
};

TEST(CategoryLabelStep, AutomaticUpTo100RowsThenEveryFiftiethRoundedHalfToEven)
{
    // Up to 100 rows the step is 0 and the axis labels itself. Above that it is rows/50 rounded
    // half to even: 101 gives 2.02, so 2; 125 gives 2.5, so 2; 175 gives 3.5, so 4; 225 gives 4.5,
    // so 4; 275 gives 5.5, so 6; 999 gives 19.98, so 20.
    const std::pair<int, int> steps[] = {{0, 0},    {1, 0},    {100, 0},  {101, 2},  {124, 2},
                                         {125, 2},  {126, 3},  {150, 3},  {175, 4},  {225, 4},
                                         {275, 6},  {999, 20}, {1000, 20}};
    for (const auto& [rows, step] : steps)
        EXPECT_EQ(CategoryLabelStep(rows), step) << rows << " rows";
}

TEST(TelemetryChart, StartsAsAnEmptyBarChartWithItsTooltipAndTheLegendBelow)
{
    TelemetryChart chart;
    EXPECT_EQ(chart.Kind(), ChartKind::Bars);
    EXPECT_EQ(chart.RowCount(), 0);
    EXPECT_TRUE(chart.Series().isEmpty());
    EXPECT_EQ(chart.toolTip(), QStringLiteral("graphical value"));
    EXPECT_EQ(chart.chart()->legend()->alignment(), Qt::AlignBottom);
}

TEST(TelemetryChart, ShowsTheRowsLabelsAndSeriesItIsGiven)
{
    for (const ChartKind kind : {ChartKind::Bars, ChartKind::Lines}) {
        ShownChart shown;
        TelemetryChart& chart = shown.chart;
        chart.SetKind(kind);
        // An empty label and a duplicate must both come back unchanged from RowLabels and
        // ShownLabels.
        const QStringList labels = {"08:15:42", "08:16:12", "", "08:16:12"};
        // The empty optional colour leaves the choice to the chart, which must fill in a valid
        // one.
        chart.ShowRows(labels, {{QStringLiteral("Battery Volt"), {7.5, 7.625, -0.25, 8}, {}}});

        EXPECT_EQ(chart.RowCount(), 4);
        EXPECT_EQ(chart.RowLabels(), labels);
        EXPECT_EQ(chart.ShownLabels(), labels);
        // Four rows is under 100, so the step is 0.
        EXPECT_EQ(chart.LabelStep(), 0);
        const QList<ChartSeries> series = chart.Series();
        ASSERT_EQ(series.size(), 1);
        EXPECT_EQ(series[0].name, QStringLiteral("Battery Volt"));
        EXPECT_EQ(series[0].values, (QList<qreal>{7.5, 7.625, -0.25, 8}));
        ASSERT_TRUE(series[0].colour.has_value());
        EXPECT_TRUE(series[0].colour->isValid());
    }
}

TEST(TelemetryChart, TicksEveryStepRowsAbove100RowsLabelledAsRoomAllows)
{
    const std::pair<int, int> cases[] = {{101, 2}, {175, 4}, {1000, 20}};
    for (const auto& [rows, step] : cases) {
        ShownChart shown;
        TelemetryChart& chart = shown.chart;
        const QStringList labels = timeLabels(rows);
        chart.ShowRows(labels, {{QStringLiteral("Battery Volt"), constant(rows, 7.5), {}}});
        shown.settle();

        EXPECT_EQ(chart.LabelStep(), step);
        QList<int> ticks;
        // Ticks fall on multiples of the step from row 0; for 101 rows with step 2 they are 0, 2,
        // … 100.
        for (int row = 0; row < rows; row += step)
            ticks.append(row);
        EXPECT_EQ(chart.Ticks(), ticks) << rows << " rows";
        const QStringList shownLabels = chart.ShownLabels();
        ASSERT_FALSE(shownLabels.isEmpty());
        EXPECT_EQ(shownLabels.front(), labels.front());
        EXPECT_EQ(shownLabels.back(), labels.back()) << "the last record's label";
        // Every k-th tick's: k is the same all along but for the last record's.
        const qsizetype every = labels.indexOf(shownLabels[1]) / step;
        for (qsizetype i = 0; i + 1 < shownLabels.size(); ++i)
            EXPECT_EQ(shownLabels[i], labels[i * every * step]) << rows << " rows, label " << i;
    }
}

// Row labels never touch one another and stand clear of the bars, at every record count up
// to the store's 1000 and at every font size: where they do not fit, every k-th is drawn,
// k the smallest that fits, and the first and the last record's where they fit.
TEST(TelemetryChart, RowLabelsNeverOverlapAtAnyCountOrFontSize)
{
    ShownChart shown;
    // The plot area comes from a real layout, but the mapping below is built by hand from it, so
    // the 5000 cases need no redraw.
    const QRectF plot = shown.chart.chart()->plotArea();
    ASSERT_GT(plot.width(), 100);
    for (const qreal points : {6.0, 8.25, 11.0, 16.0, 24.0}) {
        QFont font;
        font.setPointSizeF(points);
        const QFontMetricsF metrics(font);
        const qreal thickness = RowLabelThickness(metrics);
        for (int rows = 1; rows <= 1000; ++rows) {
            const QStringList labels = timeLabels(rows);
            const int step = CategoryLabelStep(rows);
            // An x range of -0.5 to rows - 0.5 puts row r at the centre of a slot pxPerRow wide.
            const PlotMapping mapping{plot, -0.5, rows - 0.5, 0, 1};
            const qreal pxPerRow = plot.width() / rows;
            const QList<int> labelled = LabelledRows(0, rows - 1, step, pxPerRow, thickness);
            const QList<QRectF> rects = RowLabelRects(mapping, labelled, labels, metrics);
            ASSERT_FALSE(rects.isEmpty());
            EXPECT_EQ(labelled.front(), 0) << rows << " rows at " << points << " pt";
            for (qsizetype i = 0; i < rects.size(); ++i) {
                // Every label rectangle starts at least a tick length below the plot's bottom
                // edge.
                EXPECT_GE(rects[i].top(), plot.bottom() + ROW_TICK_LENGTH) << "clear of the bars";
                if (i > 0) {
                    EXPECT_GE(rects[i].left() - rects[i - 1].right(), ROW_LABEL_GAP) << rows << " rows at " << points << " pt";
                }
            }
            // No label fewer: the labels of every (k-1)-th tick would not fit.
            const int tickGap = std::max(step, 1);
            // When labels skip ticks, one tick closer would not fit. With step 2 and labels at 0
            // and 8, for example, (8 - 2) * pxPerRow must be below thickness.
            if (labelled.size() > 2 && labelled[1] - labelled[0] > tickGap) {
                EXPECT_LT((labelled[1] - labelled[0] - tickGap) * pxPerRow, thickness) << rows << " rows at " << points << " pt";
            }
            // The last record's label is owed only when the gap from the label before it leaves
            // room. With one label, the gap is measured from index 0.
            const bool lastFits = (rows - 1 - labelled[labelled.size() > 1 ? labelled.size() - 2 : 0]) * pxPerRow >= thickness;
            if (rows > 1 && lastFits) {
                EXPECT_EQ(labelled.back(), rows - 1) << rows << " rows at " << points << " pt";
            }
        }
    }
}

TEST(TelemetryChart, BarsAreOutlinedThinAndLinesDrawnThick)
{
    TelemetryChart chart;
    chart.ShowRows(timeLabels(3), pair(3, 1, 2));
    ASSERT_EQ(chart.chart()->series().size(), 1);
    // In bars, both series share one bar series holding two sets; in lines, each gets a line
    // series of its own.
    const auto* bars = qobject_cast<QAbstractBarSeries*>(chart.chart()->series().constFirst());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->count(), 2);
    EXPECT_EQ(chart.PenWidth(), 1);

    chart.SetKind(ChartKind::Lines);
    EXPECT_EQ(chart.Kind(), ChartKind::Lines);
    ASSERT_EQ(chart.chart()->series().size(), 2);
    for (QAbstractSeries* line : chart.chart()->series())
        EXPECT_NE(qobject_cast<QLineSeries*>(line), nullptr);
    // Lines use a pen wider than 2, and switching back to bars restores 1.
    EXPECT_GT(chart.PenWidth(), 2);

    chart.SetKind(ChartKind::Bars);
    EXPECT_EQ(chart.PenWidth(), 1);
}

TEST(TelemetryChart, KeepsItsKindAcrossNewRowsAndRedrawsTheDataOnASwitch)
{
    TelemetryChart chart;
    chart.SetKind(ChartKind::Lines);
    chart.ShowRows(timeLabels(5), pair(5, 3, 4));
    EXPECT_EQ(chart.Kind(), ChartKind::Lines);
    EXPECT_EQ(chart.chart()->series().size(), 2);

    // The series are read before the switch, so the check shows the switch keeps names, values and
    // colours.
    const QList<ChartSeries> lines = chart.Series();
    chart.SetKind(ChartKind::Bars);
    EXPECT_EQ(chart.RowLabels(), timeLabels(5));
    const QList<ChartSeries> bars = chart.Series();
    ASSERT_EQ(bars.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bars[i].name, lines[i].name);
        EXPECT_EQ(bars[i].values, lines[i].values);
        EXPECT_EQ(bars[i].colour, lines[i].colour);
    }
}

TEST(TelemetryChart, PairsKeepTheirColoursAndOneFieldGetsTheChartsOwnBack)
{
    for (const ChartKind kind : {ChartKind::Bars, ChartKind::Lines}) {
        TelemetryChart chart;
        chart.SetKind(kind);
        chart.ShowRows(timeLabels(3), {{QStringLiteral("EPS Temp"), {20, 21, 22}, {}}});
        // The colour the chart picks for a single uncoloured series is kept and compared after a
        // pair has been shown in between.
        const std::optional<QColor> own = chart.Series().constFirst().colour;

        chart.ShowRows(timeLabels(3), pair(3, 1, 2));
        const QList<ChartSeries> paired = chart.Series();
        ASSERT_EQ(paired.size(), 2);
        EXPECT_EQ(paired[0].colour, kFirstOfPair);
        EXPECT_EQ(paired[1].colour, kSecondOfPair);

        chart.ShowRows(timeLabels(3), {{QStringLiteral("EPS Temp"), {20, 21, 22}, {}}});
        ASSERT_EQ(chart.Series().size(), 1);
        EXPECT_EQ(chart.Series().constFirst().colour, own);
        EXPECT_NE(own, kFirstOfPair);
    }
}

TEST(TelemetryChart, WithoutRowsTheChartIsEmpty)
{
    for (const ChartKind kind : {ChartKind::Bars, ChartKind::Lines}) {
        ShownChart shown;
        TelemetryChart& chart = shown.chart;
        chart.SetKind(kind);
        chart.ShowRows(timeLabels(40), pair(40, 1, 2));
        // Zero rows with one empty series must clear what the 40 earlier rows drew.
        chart.ShowRows({}, {{QStringLiteral("Battery Volt"), {}, {}}});
        EXPECT_EQ(chart.RowCount(), 0);
        EXPECT_TRUE(chart.ShownLabels().isEmpty());
        ASSERT_EQ(chart.Series().size(), 1);
        EXPECT_TRUE(chart.Series().constFirst().values.isEmpty());
        const QImage picture = shown.picture();
        const QRect plot = shown.inPicture(chart.chart()->plotArea());
        // Neither pair colour may remain in the plot after the rows are gone.
        EXPECT_FALSE(shows(picture, plot, kFirstOfPair));
        EXPECT_FALSE(shows(picture, plot, kSecondOfPair));

        chart.ShowRows({}, {});
        EXPECT_TRUE(chart.Series().isEmpty());
        // With no series at all, the chart must still render a picture.
        EXPECT_FALSE(shown.picture().isNull());
    }
}

TEST(TelemetryChart, DrawsPairsInTheirColours)
{
    // Bars of a pair stand side by side in the middle half of their row; lines run
    // through their values.
    const std::tuple<ChartKind, QPointF, QPointF> cases[] = {
        {ChartKind::Bars, {4.875, 1}, {5.125, 1}},
        {ChartKind::Lines, {4, 2.5}, {4, 7.5}},
    };
    // With values 2.5 and 7.5, row 5's middle half spans 4.75 to 5.25. The first bar's centre is
    // 4.875 and the second's is 5.125, and height 1 lies inside both. For lines, row 4 is sampled
    // at each line's own value.
    for (const auto& [kind, onFirst, onSecond] : cases) {
        ShownChart shown;
        shown.chart.SetKind(kind);
        shown.chart.ShowRows(timeLabels(10), pair(10, 2.5, 7.5));
        const QImage picture = shown.picture();
        EXPECT_EQ(picture.pixelColor(shown.pixelOf(onFirst)), kFirstOfPair);
        EXPECT_EQ(picture.pixelColor(shown.pixelOf(onSecond)), kSecondOfPair);
    }
}

TEST(TelemetryChart, ShowingRowsAgainDrawsTheNewValues)
{
    ShownChart shown;
    const QColor own = [&] {
        shown.chart.ShowRows(timeLabels(10),
                             {{QStringLiteral("Battery Volt"), constant(10, 8), {}}});
        // The colour is read from the chart after the first draw, so the pixel checks use the
        // chart's own choice.
        return *shown.chart.Series().constFirst().colour;
    }();
    EXPECT_EQ(shown.picture().pixelColor(shown.pixelOf({2, 4})), own);

    // Rows 0 to 4 become 0 and rows 5 to 11 stay at 8. At height 4, row 2 must lose its colour,
    // while rows 7 and 11 keep it. Row 11 shows the axis grew to the new row count.
    QList<qreal> values = constant(5, 0) + constant(7, 8);
    shown.chart.ShowRows(timeLabels(12), {{QStringLiteral("Battery Volt"), values, {}}});
    const QImage picture = shown.picture();
    EXPECT_NE(picture.pixelColor(shown.pixelOf({2, 4})), own);
    EXPECT_EQ(picture.pixelColor(shown.pixelOf({7, 4})), own);
    EXPECT_EQ(picture.pixelColor(shown.pixelOf({11, 4})), own);
}

// A chart of times keeps its plot size whatever the times; the labels stand below it.
TEST(TelemetryChart, RowLabelsAreDrawnBelowThePlot)
{
    const QList<ChartSeries> series = {{QStringLiteral("Battery Volt"), constant(1000, 7), {}}};
    ShownChart labelled;
    labelled.chart.ShowRows(timeLabels(1000), series);
    ShownChart unlabelled;
    // The same series with 1000 empty labels gives the same plot with no label ink.
    unlabelled.chart.ShowRows(QStringList(1000, QString()), series);

    const QRectF plot = labelled.chart.chart()->plotArea();
    // Equal plot areas show that labels take no room from the plot.
    EXPECT_EQ(unlabelled.chart.chart()->plotArea(), plot);
    const qreal labelLength = QFontMetricsF(labelled.chart.chart()->axes(Qt::Vertical).constFirst()->labelsFont())
                                  .horizontalAdvance(QStringLiteral("08:00:00"));
    // The band starts 6 pixels below the plot and is one time label's advance long, since labels
    // run downward from their tick.
    const QRect band = labelled.inPicture(QRectF(plot.left(), plot.bottom() + 6, plot.width(), labelLength - 6));
    EXPECT_NE(labelled.picture().copy(band), unlabelled.picture().copy(band));
}

// A row label is drawn whole, upright below its tick, above the legend's entries and
// inside the chart: in a larger font and when it is wider than a time of day too.
TEST(TelemetryChart, RowLabelsGetTheRoomTheyNeed)
{
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSizeF(14);
    const struct {
        const char* name;
        QFont font;
        QString label;
    } cases[] = {
        {"a time of day", usual, QStringLiteral("19:50:01")},
        {"a larger font", large, QStringLiteral("19:50:01")},
        {"a label wider than a time of day", usual, QStringLiteral("WWMMWWMM")},
        {"a character beyond 16 bits", usual, QStringLiteral("19:50 \U0001F6F0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setFont(c.font);
        // The guard restores the application font even when a failed ASSERT leaves the case early.
        const auto usualFontAgain = qScopeGuard([&usual] { QApplication::setFont(usual); });
        ShownChart shown;
        shown.chart.ShowRows({c.label, QString(), QString()}, {{QStringLiteral("Battery Volt"), constant(3, 7), {}}});
        const QImage picture = shown.picture();
        const QFontMetricsF metrics(shown.chart.chart()->axes(Qt::Vertical).constFirst()->labelsFont());
        // Row 0 at value 0 is where the first tick meets the plot's bottom edge.
        const QPoint tick = shown.pixelOf({0, 0});
        // With 3 rows, 2.5 is the right edge of the last slot, so this is the plot's right edge.
        const int plotRight = shown.pixelOf({2.5, 0}).x();

        // Ink is where a row differs from the background at its height in a column that
        // holds none: one beside the label, left of the legend's entries.
        const int halfWidth = qCeil(metrics.height() / 2);
        // Three half-heights right of the tick, away from the label's ink, this column serves as
        // the background for each pixel row.
        const int beside = tick.x() + 3 * halfWidth;
        const auto inked = [&](int y, int fromX, int toX) {
            for (int x = fromX; x <= toX; ++x) {
                if (picture.pixel(x, y) != picture.pixel(beside, y))
                    return true;
            }
            return false;
        };
        int labelEnd = tick.y();
        // labelEnd becomes the lowest pixel row with ink within a half-height of the tick column.
        for (int y = tick.y() + 1; y < picture.height(); ++y) {
            if (inked(y, tick.x() - halfWidth, tick.x() + halfWidth))
                labelEnd = y;
        }
        // Below the ticks, the first ink to the right of the label is the legend's.
        int legendTop = tick.y() + halfWidth;
        // The scan goes down from just below the ticks, between the background column and the
        // plot's right edge, to the first inked row: the legend's top.
        while (legendTop < picture.height() && !inked(legendTop, beside + 1, plotRight))
            ++legendTop;

        // The label's vertical extent must reach its full text width, so none of it is clipped.
        EXPECT_GE(labelEnd - tick.y(), metrics.boundingRect(c.label).width()) << "the label is whole";
        EXPECT_LT(labelEnd, legendTop) << "above the legend's entries";
        EXPECT_LT(legendTop, picture.height()) << "the legend is drawn";
        EXPECT_LT(labelEnd, picture.height() - 1) << "inside the chart";
    }
}

} // namespace
