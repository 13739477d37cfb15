/*
 * Checks how selecting one of the FIELD_COUNT telemetry fields ties together the caption
 * highlight, the chart frame's title and the TelemetryChart's series, row labels and drawing kind.
 * Each test fills a fresh WindowFixture with decoded beacons stamped one second apart. Selection
 * is made through Selection().SelectField or by clicking the fieldSelectorN radio buttons. A true
 * second argument, a Shift-click or a right-click asks for the field together with its pair.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "ui/FieldSelection.h"
#include "ui/RecordScrollBar.h"
#include "ui/TelemetryChart.h"
#include "WindowFixture.h"

namespace {

TelemetryChart& chartOf(const WindowFixture& f)
{
    // Dereferences without a check, so the window must have a child named telemetryChart.
    return *f.child<TelemetryChart>("telemetryChart");
}

QString rxAt(int i)
{
    // Minutes and seconds come from i: i = 75 gives minute 01 and second 15. Minutes are not
    // carried into hours, so callers stay below 3600.
    return QStringLiteral("2023-05-14 08:%1:%2.250 UTC")
        .arg(i / 60, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

void fill(WindowFixture& f, int count)
{
    // Byte 39 counts up and byte 40 counts down from 255, both wrapping at 256, so neighbouring
    // records differ. Byte 36 is 2 in every record.
    for (int i = 0; i < count; ++i)
        f.decode(makeBeacon({{39, static_cast<std::uint8_t>(i % 256)},
                             {40, static_cast<std::uint8_t>(255 - i % 256)},
                             {36, 2}}),
                 rxAt(i));
}

TEST(FieldSelection, HighlightsCaptionsAndCharts)
{
    WindowFixture f;
    fill(f, 20);
    // Moves the record view to record 7. The chart and its RX time still start at record 1, as the
    // next checks show.
    f.child<RecordScrollBar>("recordScrollBar")->setValue(7);
    f.window->Selection().SelectField(1);

    EXPECT_EQ(f.window->Selection().SelectedField(), 1);
    EXPECT_EQ(f.child<QGroupBox>("chartFrame")->title(), QStringLiteral("Battery Volt (V)"));
    for (int i = 0; i < FIELD_COUNT; ++i) {
        const QColor base = f.child<QLineEdit>(QStringLiteral("fieldValue%1").arg(i))->palette().color(QPalette::Base);
        // Only the selected field's value box gets the pale yellow base. All the others stay
        // white.
        EXPECT_EQ(base, i == 1 ? QColor(255, 255, 192) : QColor(255, 255, 255)) << i;
    }
    EXPECT_EQ(f.child<QLineEdit>("positionBox")->text(), QStringLiteral("#7 / 20"));
    EXPECT_EQ(f.child<QLabel>("rxTimeLabel")->text(), "RX Time: " + rxAt(0));  // the chart shows record 1
    EXPECT_EQ(chartOf(f).RowCount(), 20);
    EXPECT_EQ(chartOf(f).RowLabels().front(), QStringLiteral("08:00:00"));
    // A plain selection charts exactly one series, named after the field.
    ASSERT_EQ(chartOf(f).Series().size(), 1);
    EXPECT_EQ(chartOf(f).Series().front().name, QStringLiteral("Battery Volt"));

    f.window->Selection().SelectField(0);
    EXPECT_EQ(f.child<QGroupBox>("chartFrame")->title(), QStringLiteral("Operation Mode"));
}

TEST(FieldSelection, ClickingASelectorSelectsOnlyIt)
{
    WindowFixture f;
    fill(f, 3);
    f.window->show();
    // Clicking two selectors in turn checks whether the radio buttons stay exclusive across the
    // whole set.
    QTest::mouseClick(f.child<QRadioButton>("fieldSelector5"), Qt::LeftButton);
    QTest::mouseClick(f.child<QRadioButton>("fieldSelector9"), Qt::LeftButton);
    EXPECT_EQ(f.window->Selection().SelectedField(), 9);
    int checked = 0;
    for (int i = 0; i < FIELD_COUNT; ++i)
        checked += f.child<QRadioButton>(QStringLiteral("fieldSelector%1").arg(i))->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(f.child<QRadioButton>("fieldSelector9")->isChecked());
}

TEST(FieldSelection, ChartValuesAndLabelsComeFromTheRecords)
{
    WindowFixture f;
    fill(f, 3);
    f.window->Selection().SelectField(3);
    // Values come in record order, one per filled record, for field 3.
    EXPECT_EQ(chartOf(f).Series().front().values, (QList<qreal>{0, 25, 50}));
    // Row labels are the time part of each record's RX time.
    EXPECT_EQ(chartOf(f).RowLabels(), (QStringList{"08:00:00", "08:00:01", "08:00:02"}));
}

TEST(FieldSelection, LabelStepFollowsTheRowCount)
{
    // Pairs of row count and expected LabelStep. The 100/101 pair marks where the step stops being
    // 0.
    const std::pair<int, int> cases[] = {{100, 0}, {101, 2}, {125, 2}, {175, 4}, {1000, 20}};
    for (const auto& [rows, step] : cases) {
        // A new fixture for each case, so records from an earlier case do not add to the row
        // count.
        WindowFixture f;
        fill(f, rows);
        f.window->Selection().SelectField(3);
        EXPECT_EQ(chartOf(f).RowCount(), rows);
        EXPECT_EQ(chartOf(f).LabelStep(), step) << rows;
    }
}

TEST(FieldSelection, BarsOrLinesFollowTheBox)
{
    WindowFixture f;
    fill(f, 5);
    f.window->Selection().SelectField(3);
    // Bars are the default, drawn with a 1-pixel pen.
    EXPECT_EQ(chartOf(f).Kind(), ChartKind::Bars);
    EXPECT_EQ(chartOf(f).PenWidth(), 1);

    // Unticking the box switches to lines with a thicker pen but keeps the one series.
    f.child<QCheckBox>("barsBox")->click();
    EXPECT_EQ(chartOf(f).Kind(), ChartKind::Lines);
    EXPECT_GT(chartOf(f).PenWidth(), 1.5);
    EXPECT_EQ(chartOf(f).Series().size(), 1);
}

TEST(FieldSelection, PairsChartBothFieldsInTheirColours)
{
    // Each tuple is the selected field and the two fields expected as series. Selecting either
    // member gives the same order, so selecting 22 still charts 5 first.
    const std::tuple<int, int, int> pairs[] = {{3, 3, 4}, {4, 3, 4}, {5, 5, 22}, {22, 5, 22},
                                               {13, 13, 23}, {23, 13, 23}, {14, 14, 15}, {15, 14, 15}};
    for (const auto& [selected, first, second] : pairs) {
        WindowFixture f;
        fill(f, 4);
        f.window->Selection().SelectField(selected, true);
        const QList<ChartSeries> series = chartOf(f).Series();
        ASSERT_EQ(series.size(), 2) << selected;
        EXPECT_EQ(series[0].name, f.child<QRadioButton>(QStringLiteral("fieldSelector%1").arg(first))->text());
        EXPECT_EQ(series[1].name, f.child<QRadioButton>(QStringLiteral("fieldSelector%1").arg(second))->text());
        // The first series and the second always get these two colours, whichever member was
        // selected.
        EXPECT_EQ(series[0].colour, QColor(70, 130, 180));
        EXPECT_EQ(series[1].colour, QColor(34, 139, 34));
        // The selection stays on the field that was asked for, not the first of its pair.
        EXPECT_EQ(f.window->Selection().SelectedField(), selected);
    }
}

TEST(FieldSelection, AFieldWithoutAPairKeepsTheChart)
{
    WindowFixture f;
    fill(f, 4);
    f.window->Selection().SelectField(3);
    // Field 0 has no pair. The title follows the selection, but the chart keeps the series of
    // field 3 chosen before.
    f.window->Selection().SelectField(0, true);
    EXPECT_EQ(f.child<QGroupBox>("chartFrame")->title(), QStringLiteral("Operation Mode"));
    EXPECT_EQ(chartOf(f).Series().front().name, QStringLiteral("5V Bus Curr 4-6"));
}

TEST(FieldSelection, APairKeepsTheKindAndTheBoxRedrawsTheSelectedField)
{
    WindowFixture f;
    fill(f, 4);
    // Lines are chosen before the pair is charted, to show the pair keeps that kind.
    f.child<QCheckBox>("barsBox")->setChecked(false);
    f.window->Selection().SelectField(4);
    f.window->Selection().SelectField(4, true);
    EXPECT_EQ(chartOf(f).Kind(), ChartKind::Lines);
    EXPECT_EQ(chartOf(f).Series().size(), 2);
    // Going back to bars redraws only the selected field 4, dropping its partner.
    f.child<QCheckBox>("barsBox")->click();
    EXPECT_EQ(chartOf(f).Kind(), ChartKind::Bars);
    ASSERT_EQ(chartOf(f).Series().size(), 1);
    EXPECT_EQ(chartOf(f).Series().front().name, QStringLiteral("5V Bus Curr 1-3"));
}

TEST(FieldSelection, ShiftClickAndRightClickChartThePair)
{
    WindowFixture f;
    fill(f, 4);
    f.window->show();
    // Shift-click on field 15 charts it with its pair.
    QTest::mouseClick(f.child<QRadioButton>("fieldSelector15"), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(chartOf(f).Series().size(), 2);
    // A plain click afterwards goes back to one series.
    QTest::mouseClick(f.child<QRadioButton>("fieldSelector2"), Qt::LeftButton);
    EXPECT_EQ(chartOf(f).Series().size(), 1);
    // A right press is enough to chart the pair, and it also checks the selector. Field 22's pair
    // puts EPS Temp, field 5, first.
    QTest::mousePress(f.child<QRadioButton>("fieldSelector22"), Qt::RightButton);
    EXPECT_EQ(chartOf(f).Series().size(), 2);
    EXPECT_EQ(chartOf(f).Series()[0].name, QStringLiteral("EPS Temp"));
    EXPECT_TRUE(f.child<QRadioButton>("fieldSelector22")->isChecked());
}

// A Shift-click released off its selector is no click, and Shift counts only for the
// click it belongs to: the next selection from the keyboard charts one field.
TEST(FieldSelection, AShiftClickReleasedElsewhereLeavesNoShiftBehind)
{
    WindowFixture f;
    fill(f, 4);
    f.window->show();
    auto* four = f.child<QRadioButton>("fieldSelector4");
    QTest::mousePress(four, Qt::LeftButton, Qt::ShiftModifier);
    // The release point lies outside the selector, so Qt sees no click and the selection stays at
    // field 0.
    QTest::mouseRelease(four, Qt::LeftButton, Qt::ShiftModifier, QPoint(-40, -40));
    EXPECT_EQ(f.window->Selection().SelectedField(), 0);

    // The keyboard selection must not inherit the Shift of the abandoned press.
    QTest::keyClick(f.child<QRadioButton>("fieldSelector5"), Qt::Key_Space);
    EXPECT_EQ(f.window->Selection().SelectedField(), 5);
    ASSERT_EQ(chartOf(f).Series().size(), 1) << "field 5 alone, not its pair";
    EXPECT_EQ(chartOf(f).Series().front().name, QStringLiteral("EPS Temp"));
}

TEST(FieldSelection, NoRecordsGiveAnEmptyChart)
{
    WindowFixture f;
    // With an empty store, selecting still works and the chart has no rows.
    f.window->Selection().SelectField(1);
    EXPECT_EQ(chartOf(f).RowCount(), 0);
    // The position box reads #1 even with no records, while the scroll bar's maximum is 0.
    EXPECT_EQ(f.child<QLineEdit>("positionBox")->text(), QStringLiteral("#1 / 0"));
    EXPECT_EQ(f.child<RecordScrollBar>("recordScrollBar")->Max(), 0);
}

} // namespace
