/*
 * Exercises the telemetry chart's pointer, wheel, drag and key handling in a shown window filled
 * with 200 decoded records, then how files dropped on the window start an import batch. Positions
 * are computed from the chart's current row window and plot area, so the helpers stay right after
 * each zoom or pan. Rows count from 0 and records from 1: row 41 is record #42. Each step sends
 * real Qt events, then reads the chart, its tip label, the scroll bar or the position box.
 */
#include <gtest/gtest.h>

#include <array>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include "support/RunBeacons.h"
#include "ui/ChartTip.h"
#include "ui/ExportCommands.h"
#include "ui/FieldSelection.h"
#include "ui/RecordScrollBar.h"
#include "ui/TelemetryChart.h"
#include "WindowFixture.h"

namespace {

constexpr int RECORDS = 200;

// Minutes are n / 60 and seconds n % 60: n = 42 gives "2022-01-26 10:00:42.000 UTC", n = 200 gives
// 10:03:20.
QString rxTime(int n)
{
    return QStringLiteral("2022-01-26 10:%1:%2.000 UTC").arg(n / 60, 2, 10, QLatin1Char('0')).arg(n % 60, 2, 10, QLatin1Char('0'));
}

// A window with 200 records whose battery voltage climbs record by record, field 1 charted.
class ChartExploration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Byte 37 is n, so by this file's own checks the charted value of record n is (n + 60) /
        // 20, e.g. 5.10 for record 42; byte 41 falls by one every two records.
        for (int n = 1; n <= RECORDS; ++n)
            f.decode(makeBeacon({{37, static_cast<std::uint8_t>(n)}, {41, static_cast<std::uint8_t>(200 - n / 2)}}), rxTime(n));
        // Showing the window and processing events gives the chart a layout before any position is
        // mapped onto it.
        f.window->show();
        f.window->Selection().SelectField(1);
        QApplication::processEvents();
    }

    TelemetryChart& chart() const { return *f.child<TelemetryChart>("telemetryChart"); }
    QLabel& tip() const { return *chart().findChild<QLabel*>(QStringLiteral("chartTip")); }
    QWidget* surface() const { return chart().viewport(); }
    QString position() const { return f.child<QLineEdit>("positionBox")->text(); }

    // The middle of a row's place on the plot, in the chart surface's coordinates.
    QPoint atRow(int row) const
    {
        const RowWindow& view = chart().RowsInView();
        const QRectF plot = chart().chart()->mapRectToScene(chart().chart()->plotArea());
        // The plot is split into Count equal slots starting at First; with all 200 rows in view,
        // row 41 lies 41.5 / 200 of the way across. Only rows in view land on the plot.
        const qreal x = plot.left() + (row - view.First() + 0.5) / view.Count() * plot.width();
        return chart().mapFromScene(QPointF(x, plot.center().y()));
    }

    void wheel(QPoint at, int notches) const
    {
        // One notch is an angle delta of 120, Qt's standard step; positive notches zoom in.
        QWheelEvent event(at, surface()->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface(), &event);
    }

    void key(Qt::Key key) const { QTest::keyClick(&chart(), key); }

    WindowFixture f;
};

TEST_F(ChartExploration, TheTipNamesTheRecordUnderThePointerAndGoesWhenThePointerLeaves)
{
    // Row 41 is record #42, so the tip opens with that record and its time.
    QTest::mouseMove(surface(), atRow(41));
    ASSERT_TRUE(tip().isVisible());
    EXPECT_EQ(tip().text(), ChartTipText(f.window->Store(), f.window->Texts(), 42, std::array{1}));
    EXPECT_TRUE(tip().text().startsWith(QStringLiteral("#42 / 200\n") + rxTime(42)));
    EXPECT_EQ(tip().textFormat(), Qt::PlainText);

    QTest::mouseMove(surface(), atRow(150));
    EXPECT_TRUE(tip().text().startsWith(QStringLiteral("#151 / 200")));
    QTest::mouseMove(surface(), QPoint(2, 2));  // off the plot
    EXPECT_FALSE(tip().isVisible());

    // The second argument adds field 22 beside 5, so the tip gets two field lines: three newlines
    // in all.
    f.window->Selection().SelectField(22, true);  // the pair of temperatures 5 and 22
    QTest::mouseMove(surface(), atRow(9));
    EXPECT_EQ(tip().text(), ChartTipText(f.window->Store(), f.window->Texts(), 10, std::array{5, 22}));
    EXPECT_EQ(tip().text().count(u'\n'), 3);
    // A Leave event alone hides the tip, even without a move off the plot.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart(), &leave);
    EXPECT_FALSE(tip().isVisible());
}

TEST_F(ChartExploration, AClickShowsItsRecordAsTheScrollBarWouldAndLeavesTheChart)
{
    const QList<ChartSeries> before = chart().Series();
    // A click moves the scroll bar and the shown record but leaves the zoom and the series as they
    // were.
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, atRow(41));
    EXPECT_EQ(f.child<RecordScrollBar>("recordScrollBar")->value(), 42);
    EXPECT_EQ(position(), QStringLiteral("#42 / 200"));
    EXPECT_EQ(f.child<QLabel>("rxTimeLabel")->text(), QStringLiteral("RX Time: ") + rxTime(42));
    // 5.10 is (42 + 60) / 20.
    EXPECT_EQ(f.child<QLineEdit>("fieldValue1")->text(), QStringLiteral("5.10"));
    EXPECT_TRUE(chart().RowsInView().ShowsAll());
    EXPECT_EQ(chart().Series().front().values, before.front().values);
}

TEST_F(ChartExploration, TheWheelZoomsAroundThePointerAndADoubleClickOrEscapeShowsAll)
{
    const QPoint at = atRow(100);
    wheel(at, 1);
    const RowWindow& view = chart().RowsInView();
    // One notch from all 200 rows leaves 160.
    EXPECT_EQ(view.Count(), 160);
    EXPECT_LE(std::abs(atRow(100).x() - at.x()), 2) << "row 100 stays under the pointer";
    // Thirty notches stop at the minimum row count and still keep row 100 in view.
    wheel(at, 30);
    EXPECT_EQ(view.Count(), RowWindow::MIN_ROWS);
    EXPECT_TRUE(view.Contains(100));
    wheel(at, -2);
    EXPECT_EQ(view.Count(), 16);

    QTest::mouseDClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(view.ShowsAll());
    wheel(at, 3);
    ASSERT_FALSE(view.ShowsAll());
    key(Qt::Key_Escape);
    EXPECT_TRUE(view.ShowsAll());
}

// The label rule counts the rows in view; the value axis fits them.
TEST_F(ChartExploration, TheLabelRuleAndTheValueAxisFollowTheRowsInView)
{
    // One notch at row 150 leaves 160 rows, so the label step is the one for 160 rows and a tick
    // sits on each row that is a multiple of it.
    wheel(atRow(150), 1);
    const RowWindow& view = chart().RowsInView();
    ASSERT_EQ(view.Count(), 160);
    EXPECT_EQ(chart().LabelStep(), CategoryLabelStep(160));
    QList<int> ticks;
    // The last row's label goes first, as ShownLabels may end with it; index 1 is therefore the
    // first tick's label. mid(11, 8) keeps the HH:MM:SS part.
    QStringList tickLabels{rxTime(view.Last() + 1).mid(11, 8)};
    for (int row = view.First(); row <= view.Last(); ++row) {
        if (row % CategoryLabelStep(160) == 0) {
            ticks << row;
            tickLabels << rxTime(row + 1).mid(11, 8);
        }
    }
    EXPECT_EQ(chart().Ticks(), ticks);
    EXPECT_EQ(chart().ShownLabels().front(), tickLabels[1]) << "the first tick's label";
    for (const QString& label : chart().ShownLabels())
        EXPECT_TRUE(tickLabels.contains(label)) << label.toStdString() << ": a tick's, or the last row's";

    wheel(atRow(150), 10);
    ASSERT_LE(view.Count(), 100);
    // With at most 100 rows in view the step is 0 and every row gets a tick.
    EXPECT_EQ(chart().LabelStep(), 0);
    EXPECT_EQ(chart().Ticks().size(), view.Count());
    EXPECT_EQ(chart().ShownLabels().back(), rxTime(view.Last() + 1).mid(11, 8)) << "the last row's label";

    chart().SetKind(ChartKind::Lines);  // lines need not reach down to zero
    const auto [low, high] = chart().ValueRange();
    // Expected values at the view's first and last rows from the (n + 60) / 20 rule; as values
    // climb, these bound the range in view.
    const qreal first = (view.First() + 1 + 60) / 20.0;
    const qreal last = (view.Last() + 1 + 60) / 20.0;
    EXPECT_LE(low, first);
    EXPECT_GE(high, last);
    // All rows would reach down to 3.05 for record 1, far below half of the first value in view.
    EXPECT_GT(low, 0.5 * first) << "the axis fits the rows in view, not all of them";
}

TEST_F(ChartExploration, ADragPansWithoutPickingARecord)
{
    // Zoomed first so there is room to pan; the press starts in the middle of the view.
    wheel(atRow(100), 5);
    const RowWindow& view = chart().RowsInView();
    const int first = view.First();
    const QPoint from = atRow(view.First() + view.Count() / 2);
    QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, from);
    // 150 px between press and release makes this a drag, so no record is picked and the scroll
    // bar stays at record 1.
    QTest::mouseMove(surface(), from - QPoint(150, 0));
    QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, from - QPoint(150, 0));
    EXPECT_GT(view.First(), first) << "dragged left, later rows come into view";
    EXPECT_EQ(f.child<RecordScrollBar>("recordScrollBar")->value(), 1) << "a drag is no click";
}

TEST_F(ChartExploration, KeysMoveTheShownRecordAndZoomWhileTheChartHasTheFocus)
{
    // The click shows record #10 and gives the chart the focus the keys need.
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, atRow(9));
    ASSERT_TRUE(chart().hasFocus());
    // Right and Left step one record, End and Home jump to the ends, and a step past either end
    // stays put.
    const std::pair<Qt::Key, const char*> steps[] = {
        {Qt::Key_Right, "#11 / 200"}, {Qt::Key_Right, "#12 / 200"}, {Qt::Key_Left, "#11 / 200"},
        {Qt::Key_End, "#200 / 200"},  {Qt::Key_Right, "#200 / 200"}, {Qt::Key_Home, "#1 / 200"},
        {Qt::Key_Left, "#1 / 200"},
    };
    for (const auto& [pressed, shown] : steps) {
        key(pressed);
        EXPECT_EQ(position(), QLatin1String(shown));
    }
    EXPECT_EQ(f.child<QLabel>("rxTimeLabel")->text(), QStringLiteral("RX Time: ") + rxTime(1));

    // Plus zooms like one notch to 160 rows; Minus returns to all.
    key(Qt::Key_Plus);
    EXPECT_EQ(chart().RowsInView().Count(), 160);
    key(Qt::Key_Minus);
    EXPECT_TRUE(chart().RowsInView().ShowsAll());
}

// A live frame: with all rows in view the new one joins them; zoomed, the view stays.
TEST_F(ChartExploration, LiveFramesJoinAViewOfAllButLeaveAZoomedViewWhereItIs)
{
    const auto liveFrame = [this](int n) {
        // Byte 37 stays n, so the climb continues past record 200.
        f.decode(makeBeacon({{37, static_cast<std::uint8_t>(n)}}), rxTime(n));
        f.window->Selection().SelectField(f.window->Selection().SelectedField());
    };
    // With all rows in view, record 201 widens the view to 201 rows.
    liveFrame(201);
    EXPECT_EQ(chart().RowsInView().Count(), 201);
    EXPECT_TRUE(chart().RowsInView().ShowsAll());

    // After four notches the view is fixed; record 202 raises the row count but moves neither
    // First nor Count.
    wheel(atRow(50), 4);
    const int first = chart().RowsInView().First();
    const int count = chart().RowsInView().Count();
    liveFrame(202);
    EXPECT_EQ(chart().RowCount(), 202);
    EXPECT_EQ(chart().RowsInView().First(), first);
    EXPECT_EQ(chart().RowsInView().Count(), count);
}

TEST(ChartShortcuts, TheMenuCommandsHaveTheirKeys)
{
    WindowFixture f;
    const std::pair<const char*, const char*> keys[] = {
        {"openKissFileAction", "Ctrl+O"}, {"openSatnogsCsvAction", "Ctrl+Shift+O"}, {"writeCsvFileAction", "Ctrl+S"},
        {"writeTlmFileAction", "Ctrl+T"},    {"exitAction", "Ctrl+Q"},
    };
    for (const auto& [action, sequence] : keys)
        EXPECT_EQ(f.child<QAction>(QLatin1String(action))->shortcut(), QKeySequence(QLatin1String(sequence))) << action;
}

// Files dropped on the window, as a file manager drops them.
class DroppedFiles : public ::testing::Test {
protected:
    // Sends a drag-enter and then a drop carrying file URLs, the order a file manager's drop
    // takes; the window must accept the enter event, since Qt delivers a real drop only after
    // that.
    void drop(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.window.get(), &dropped);
    }

    WindowFixture f;
};

TEST_F(DroppedFiles, AreImportedInBatchOrderEachWithItsOwnReader)
{
    const QString kiss = f.writeFile(QStringLiteral("b pass.kss"), runKissLog(1, 2));
    const QString satnogs = f.writeFile(QStringLiteral("A export.CSV"), runSatnogsExport(3, 4));
    // With both dropped, the export's records come first although it is dropped second, and the
    // KISS log, imported last, becomes the current path. The upper-case .CSV is still read as a
    // SatNOGS export.
    const struct {
        const char* name;
        QStringList files;
        QStringList times;
    } cases[] = {
        {"a KISS log", {kiss}, {runObcTime(1), runObcTime(2)}},
        {"a SatNOGS export", {satnogs}, {runObcTime(3), runObcTime(4)}},
        {"both, in the batch's order", {kiss, satnogs}, {runObcTime(3), runObcTime(4), runObcTime(1), runObcTime(2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drop(c.files);
        ASSERT_TRUE(f.waitForImport());
        EXPECT_EQ(f.obcTimes(), c.times);
        EXPECT_EQ(f.window->Exports().CurrentPath(), c.files.size() == 1 ? c.files.front() : kiss);
    }

    // The last drop is the choice that a cancelled dialog reads again.
    f.window->SetFileChooser([](ImportFormat) { return std::optional<QStringList>(); });
    f.window->RunImportBatch(ImportFormat::Kiss);
    ASSERT_TRUE(f.waitForImport());
    EXPECT_EQ(f.window->Store().RecordCount(), 2) << "the KISS reader finds nothing in the export";
    EXPECT_EQ(f.window->Exports().CurrentPath(), kiss);
}

TEST_F(DroppedFiles, FoldersAndUnreadableFilesAloneChangeNothingAndSaySo)
{
    const QString kiss = f.writeFile(QStringLiteral("pass.kss"), runKissLog(1, 2));
    drop({kiss});
    ASSERT_TRUE(f.waitForImport());
    ASSERT_EQ(f.window->Store().RecordCount(), 2);

    // A folder and a missing file: no import starts, and the store and the current path stay as
    // they were.
    drop({f.folder.path(), f.folder.filePath(QStringLiteral("gone.kss"))});
    EXPECT_FALSE(f.window->IsImporting());
    EXPECT_EQ(f.window->Store().RecordCount(), 2);
    EXPECT_EQ(f.window->Exports().CurrentPath(), kiss);
    EXPECT_TRUE(f.status().startsWith(QStringLiteral("Nothing to import"))) << f.status().toStdString();
}

} // namespace
