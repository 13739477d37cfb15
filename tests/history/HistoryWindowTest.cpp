/*
 * Drives HistoryWindow end to end over an SQLite archive of three passes written in SetUp, with a
 * ManualClock fixing now. Most tests open the window and wait on the event loop until the archive
 * has been read. They then choose ranges and fields, or send mouse and wheel events, paint the
 * chart by grabbing it, and read back what HistoryChart kept of its last paint: points, ticks,
 * label rectangles, alarms and dots. Free-standing tests cover SpanOfRange, a lone record's dot,
 * and opening the window from the main window's menu.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "archive/ArchiveWriter.h"
#include "archive/SqliteArchive.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "ui/FieldSelection.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryWindow.h"
#include "../ui/WindowFixture.h"
#include "history/HistoryArchive.h"

namespace {

constexpr int MODE = 0;     // Operation Mode: SAFE, INIT, NOMINAL, RECOVERY
constexpr int VOLTS = 1;    // Battery Volt
constexpr int TEMP = 6;     // Battery Temp
// The 24LL makes the product 64-bit, so the multiples of days below do not overflow int.
constexpr qint64 DAY_MS = 24LL * 3600 * 1000;

// Three passes: 40 days ago (20 beacons), 3 days ago (20), two hours ago (10, the last).
class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const qint64 now = clock.NowUtc().toMSecsSinceEpoch();
        // Now comes from the ManualClock, so the passes lie at the same distance from now on every
        // run. Each pass is written by its own archive call, and pass() gives every pass the same
        // volts and temperature bytes.
        for (const auto& [start, count] : {std::pair{now - 40 * DAY_MS, 20}, {now - 3 * DAY_MS, 20}, {now - 7200000, 10}}) {
            const std::vector<ArchiveEntry> entries = pass(start, count, 10);
            ASSERT_TRUE(archive(file, entries));
        }
    }

    // Waits until the first reading has ended, so each test starts from a filled window. When a
    // writer is given, frames added through it later reach the window.
    std::unique_ptr<HistoryWindow> open(ArchiveWriter* writer = nullptr, int field = VOLTS)
    {
        auto window = std::make_unique<HistoryWindow>(ArchiveTargetNamed(file), writer, field, pointLocale(), clock);
        window->resize(1000, 600);
        window->show();
        EXPECT_TRUE(runEventLoopUntil([&] { return !window->IsReading(); }, PATIENCE_MS));
        return window;
    }

    // The chart painted now.
    static void paint(HistoryWindow& window) { window.Chart().grab(); }

    // Counts records whose instants fall in [ViewFromMs, ViewToMs), with the view's end excluded.
    static std::size_t inView(const HistoryWindow& window)
    {
        std::size_t count = 0;
        for (const qint64 ms : window.Records().Times())
            count += ms >= window.Chart().ViewFromMs() && ms < window.Chart().ViewToMs();
        return count;
    }

    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("archive.sqlite"));
    ManualClock clock;
};

TEST_F(HistoryWindowTest, RangesShowTheirRecords)
{
    const auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VORNAK History"));
    // 20 + 20 + 10 beacons.
    ASSERT_EQ(window->Records().Count(), 50u);
    EXPECT_EQ(inView(*window), 50u) << "it opens on everything";
    // LastPass and Day catch the 10 beacons of two hours ago. Week and Month add the pass of three
    // days ago. Only All reaches back 40 days.
    const struct {
        HistoryRange range;
        std::size_t records;
    } cases[]{{HistoryRange::LastPass, 10}, {HistoryRange::Day, 10}, {HistoryRange::Week, 30},
              {HistoryRange::Month, 30},    {HistoryRange::All, 50}};
    for (const auto& c : cases) {
        window->ChooseRange(c.range);
        EXPECT_EQ(inView(*window), c.records) << static_cast<int>(c.range);
    }
    const qint64 now = clock.NowUtc().toMSecsSinceEpoch();
    // Two days around the oldest pass hold its 20 beacons alone.
    window->ChooseRange(HistoryRange::Between, {now - 41 * DAY_MS, now - 39 * DAY_MS});
    EXPECT_EQ(inView(*window), 20u);
}

TEST_F(HistoryWindowTest, SeveralFieldsShareTheTimeAxisAndGapsBreakTheLines)
{
    const auto window = open();
    window->ChooseFields({VOLTS, TEMP, MODE});
    paint(*window);
    const HistoryChart& chart = window->Chart();
    // The chart orders lanes by field number, not by the order in which they were chosen.
    EXPECT_EQ(chart.Fields(), (QList<int>{MODE, VOLTS, TEMP}));
    ASSERT_EQ(chart.DrawnPoints().size(), 3u);
    for (const std::vector<ReducedPoint>& lane : chart.DrawnPoints()) {
        // Three passes, days apart: three lines, none across the days between.
        EXPECT_EQ(std::count_if(lane.begin(), lane.end(), [](const ReducedPoint& p) { return !p.joined; }), 3);
    }
    ASSERT_FALSE(chart.DrawnTicks().empty());
    for (const QRectF& label : chart.DrawnLabelRects())
        EXPECT_TRUE(QRectF(chart.rect()).contains(label)) << "a time label is cut";
}

// The time axis's labels and dates never run into one another, from a few seconds in view
// to eight thousand years (a station's wrong clock), and stay within the chart.
TEST_F(HistoryWindowTest, TimeLabelsNeverOverlapAtAnySpan)
{
    const auto window = open();
    // Ten seconds before a year's end, so the short spans cross a day, a month and a year boundary
    // at once.
    const qint64 start = QDateTime(QDate(2021, 12, 31), QTime(23, 59, 50), Qt::UTC).toMSecsSinceEpoch();
    const qint64 spans[] = {20000, 600000, 3 * 3600000LL, DAY_MS + 7200000, 6 * DAY_MS, 45 * DAY_MS, 400 * DAY_MS,
                            12 * 365 * DAY_MS, 150 * 365 * DAY_MS};
    std::vector<TimeSpan> ranges;
    for (const qint64 span : spans)
        ranges.push_back({start, start + span});
    // The widest range, nearly eight thousand years.
    ranges.push_back({QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(),
                      QDateTime(QDate(9999, 12, 31), QTime(22, 59, 59), Qt::UTC).toMSecsSinceEpoch()});
    // Two widths, since a narrower plot leaves less room for each label.
    for (const int width : {500, 1100}) {
        window->resize(width, 600);
        for (const TimeSpan& range : ranges) {
            SCOPED_TRACE(QStringLiteral("%1 ms on a window %2 px wide").arg(range.toMs - range.fromMs).arg(width).toStdString());
            window->ChooseRange(HistoryRange::Between, range);
            paint(*window);
            const HistoryChart& chart = window->Chart();
            const QList<QRectF>& labels = chart.DrawnLabelRects();
            // At least two ticks, so every span has labels to check against each other.
            ASSERT_GE(chart.DrawnTicks().size(), 2u);
            for (qsizetype i = 0; i < labels.size(); ++i) {
                EXPECT_TRUE(QRectF(chart.rect()).contains(labels[i])) << "cut";
                for (qsizetype j = i + 1; j < labels.size(); ++j)
                    EXPECT_FALSE(labels[i].intersects(labels[j])) << i << " and " << j;
            }
        }
    }
}

// A field of words has the room to show each whole: the operation mode's "RECOVERY".
TEST_F(HistoryWindowTest, AWordFieldShowsEveryWordWhole)
{
    const auto window = open(nullptr, MODE);
    paint(*window);
    const HistoryChart& chart = window->Chart();
    // The width of the longest mode word in the chart's font.
    const qreal word = QFontMetricsF(chart.font()).horizontalAdvance(QStringLiteral("RECOVERY"));
    EXPECT_GT(chart.PlotArea().left(), word + 4) << "the words' room, beside the axis's ticks";
    window->ChooseFields({VOLTS});
    EXPECT_LT(chart.PlotArea().left(), word + 4) << "numbers need less";
}

// "All" spans the records with a small margin, not up to now: a year that ended months ago
// fills the chart. A pass that may still go on runs to now.
TEST(HistoryRangesOf, AllSpansTheRecordsAndALastPassGoingOnRunsToNow)
{
    const qint64 now = QDateTime(QDate(2023, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    const std::vector<qint64> year{now - 300 * DAY_MS, now - 200 * DAY_MS, now - 120 * DAY_MS};
    // Records 300, 200 and 120 days ago. All runs from 309 to 111 days ago, a margin of 9 days
    // either side, and does not reach to now.
    const TimeSpan all = SpanOfRange(HistoryRange::All, now, year, {});
    EXPECT_EQ(all.fromMs, year.front() - 9 * DAY_MS);
    EXPECT_EQ(all.toMs, year.back() + 9 * DAY_MS);

    // The last record is 9 minutes old, 30 s after the one before, so the pass may still be going
    // on and the range runs to now.
    const std::vector<qint64> passGoingOn{now - 600000, now - 570000, now - 540000};
    EXPECT_EQ(SpanOfRange(HistoryRange::LastPass, now, passGoingOn, {}).toMs, now);
    // A pass whose last record is two hours old ends 30 s after it, the spacing of its beacons.
    const std::vector<qint64> passOver{now - 7200000, now - 7170000};
    EXPECT_EQ(SpanOfRange(HistoryRange::LastPass, now, passOver, {}).toMs, now - 7170000 + 30000);
}

// A record alone, or records at one instant, stands in the middle of the chart as a dot
// wide enough to see.
TEST(HistoryMarker, ARecordAloneOrRecordsAtOneInstantAreADotInTheMiddle)
{
    const qint64 instant = QDateTime(QDate(2022, 5, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    for (const int records : {1, 3}) {
        SCOPED_TRACE(records);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("archive.sqlite"));
        std::vector<ArchiveEntry> entries = pass(instant, records, 10 + 30 * records);
        for (ArchiveEntry& entry : entries)
            entry.reception.utcMs = instant;
        ASSERT_TRUE(archive(file, entries));
        ManualClock clock(QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC));
        HistoryWindow window(ArchiveTargetNamed(file), nullptr, VOLTS, pointLocale(), clock);
        window.resize(1000, 600);
        window.show();
        ASSERT_TRUE(runEventLoopUntil([&] { return !window.IsReading() && window.Records().Count() == static_cast<std::size_t>(records); },
                                      PATIENCE_MS));
        const HistoryChart& chart = window.Chart();
        // Though the records have no span, the view is widened equally on either side of their
        // instant.
        EXPECT_EQ(instant - chart.ViewFromMs(), chart.ViewToMs() - instant) << "in the middle";
        const QImage picture = window.Chart().grab().toImage();
        const QRectF plot = chart.PlotArea();
        // The widest run of the lane's colour across the plot, around its middle.
        int widest = 0;
        for (int y = static_cast<int>(plot.top()); y < static_cast<int>(plot.bottom()); ++y) {
            int run = 0;
            for (int x = static_cast<int>(plot.center().x()) - 10; x < static_cast<int>(plot.center().x()) + 10; ++x) {
                // Counts consecutive pixels of the lane's line colour within 10 px of the plot's
                // middle. Any other colour resets the run.
                run = picture.pixelColor(x, y) == QColor(0x20, 0x9f, 0xdf) ? run + 1 : 0;
                widest = std::max(widest, run);
            }
        }
        EXPECT_GE(widest, 5) << "a dot to see";
    }
}

TEST_F(HistoryWindowTest, TheTipNamesTheRecordUnderThePointerWithItsWords)
{
    const auto window = open(nullptr, MODE);
    window->ChooseRange(HistoryRange::LastPass);
    paint(*window);
    HistoryChart& chart = window->Chart();
    // The pointer over the last pass's third beacon: mode 2, NOMINAL.
    const qint64 third = window->Records().Times()[42];
    const QRectF plot = chart.PlotArea();
    // The instant's x on the plot, interpolated linearly between the view's ends.
    const double x = plot.left() + plot.width() * static_cast<double>(third - chart.ViewFromMs())
                                       / static_cast<double>(chart.ViewToMs() - chart.ViewFromMs());
    QTest::mouseMove(&chart, QPoint(qRound(x), qRound(plot.center().y())));
    const QLabel* tip = chart.findChild<QLabel*>(QStringLiteral("historyTip"));
    // The tip shows only after the move has been handled, so the test waits on the event loop.
    ASSERT_TRUE(runEventLoopUntil([&] { return tip->isVisible(); }, PATIENCE_MS));
    // The instant to the millisecond in UTC, then the field with its word and its raw number.
    const QString expected = QDateTime::fromMSecsSinceEpoch(third, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz 'UTC'"))
                             + QStringLiteral("\nOperation Mode: NOMINAL (2)");
    EXPECT_EQ(tip->text(), expected);
}

TEST_F(HistoryWindowTest, WheelZoomsAroundThePointerDragPansAndDoubleClickShowsAll)
{
    const auto window = open();
    HistoryChart& chart = window->Chart();
    const QRectF plot = chart.PlotArea();
    const QPoint middle = plot.center().toPoint();
    // The instant under the plot's middle before zooming.
    const qint64 under = chart.ViewFromMs() + (chart.ViewToMs() - chart.ViewFromMs()) / 2;
    // An angle delta of 360 is three notches of 120. The zoom must leave less than 60% of the
    // range in view.
    QWheelEvent wheel(middle, chart.mapToGlobal(middle), {}, QPoint(0, 360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    const qint64 span = chart.ViewToMs() - chart.ViewFromMs();
    EXPECT_LT(span, (chart.RangeToMs() - chart.RangeFromMs()) * 6 / 10);
    const qint64 underNow = chart.ViewFromMs() + span / 2;
    // The pointer sat at the middle, so the new view's middle must stay within 2% of the span from
    // the old instant.
    EXPECT_LT(std::abs(underNow - under), span / 50) << "the instant under the pointer stays there";

    // A drag to the left by a tenth of the plot shows a tenth of the span later; one far
    // beyond the range's end stops there.
    const auto drag = [&](int byPx) {
        QTest::mousePress(&chart, Qt::LeftButton, {}, middle);
        const QPointF to = middle + QPointF(byPx, 0);
        // The move reports the left button as held, so the chart treats it as a drag between the
        // press and the release.
        QMouseEvent move(QEvent::MouseMove, to, chart.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to.toPoint());
    };
    const qint64 fromBefore = chart.ViewFromMs();
    const int tenth = static_cast<int>(plot.width() / 10);
    drag(-tenth);
    // Panning keeps the span.
    EXPECT_EQ(chart.ViewToMs() - chart.ViewFromMs(), span);
    EXPECT_NEAR(static_cast<double>(chart.ViewFromMs() - fromBefore), static_cast<double>(span) * tenth / plot.width(),
                static_cast<double>(span) / 1000);
    // Twenty tenths would move the view twice its span past the end. It stops at the range's end,
    // with its span unchanged.
    drag(-20 * tenth);
    EXPECT_EQ(chart.ViewToMs(), chart.RangeToMs());
    EXPECT_EQ(chart.ViewToMs() - chart.ViewFromMs(), span);

    // A double click returns the view to the whole range.
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, middle);
    EXPECT_EQ(chart.ViewFromMs(), chart.RangeFromMs());
    EXPECT_EQ(chart.ViewToMs(), chart.RangeToMs());
}

TEST_F(HistoryWindowTest, PlotsOneFieldAgainstAnother)
{
    const auto window = open();
    window->ChooseFields({VOLTS, TEMP});
    window->ShowOneAgainstAnother(true);
    paint(*window);
    // Battery volts and temperature rise and fall together: 20 distinct pairs, the same in every pass.
    EXPECT_EQ(window->Chart().ChartMode(), HistoryChart::Mode::OneAgainstAnother);
    EXPECT_EQ(window->Chart().DrawnDots(), 20);
    window->ChooseFields({VOLTS});
    // With one field there is nothing to plot it against, and the status asks for two.
    EXPECT_TRUE(window->Status().contains(QStringLiteral("choose two fields")));
}

TEST_F(HistoryWindowTest, ExportWritesExactlyTheRecordsInViewAndPictureAPng)
{
    const auto window = open();
    const qint64 now = clock.NowUtc().toMSecsSinceEpoch();
    // From four days ago to one day ago: the second pass alone, 20 records.
    window->ChooseRange(HistoryRange::Between, {now - 4 * DAY_MS, now - DAY_MS});
    QString path;
    // The chooser is replaced so no dialog opens. It returns whatever path holds at the time of
    // each call.
    window->SetSaveChooser([&](const QString&, const QString&) { return std::optional(path); });
    for (const char* name : {"view.csv", "view.jsonl"}) {
        path = folder.filePath(QLatin1String(name));
        window->Export();
        // Export runs in the background, so the file is read only once IsExporting turns false.
        ASSERT_TRUE(runEventLoopUntil([&] { return !window->IsExporting(); }, PATIENCE_MS));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << window->Status().toStdString();
        // Trimming drops the final newline so the split leaves no empty piece. The table adds a
        // header line; JSON lines add none.
        const QList<QByteArray> lines = written.readAll().trimmed().split('\n');
        const bool table = path.endsWith(QStringLiteral(".csv"));
        EXPECT_EQ(lines.size(), 20 + (table ? 1 : 0)) << name;
        // The second pass, first to last.
        EXPECT_TRUE(lines[table ? 1 : 0].contains(QDateTime::fromMSecsSinceEpoch(now - 3 * DAY_MS, Qt::UTC).toString(Qt::ISODate).toUtf8()));
    }
    path = folder.filePath(QStringLiteral("chart.png"));
    window->SavePicture();
    // The picture is read right after SavePicture returns and must match the chart's size.
    const QImage picture(path);
    EXPECT_EQ(picture.size(), window->Chart().size());
    EXPECT_TRUE(window->Status().contains(QStringLiteral("saved")));
}

TEST_F(HistoryWindowTest, AFailedExportIsNotDone)
{
    const auto window = open();
    // The folder does not exist, so no file may appear and the status reports the failure.
    const QString path = folder.filePath(QStringLiteral("missing/folder/view.csv"));
    window->SetSaveChooser([&](const QString&, const QString&) { return std::optional(path); });
    window->Export();
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->IsExporting(); }, PATIENCE_MS));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(window->Status().startsWith(QStringLiteral("could not write"))) << window->Status().toStdString();
}

TEST_F(HistoryWindowTest, ALiveFrameAppearsInARangeEndingNow)
{
    ArchiveWriter writer(ArchiveTargetNamed(file), file);
    const auto window = open(&writer);
    window->ChooseRange(HistoryRange::Day);
    // One beacon a second before now, with volts byte 200.
    std::vector<ArchiveEntry> live = pass(clock.NowUtc().toMSecsSinceEpoch() - 1000, 1, 200);
    writer.Add(live.front());
    // The count reaches 51 once the frame added through the writer has reached the window.
    ASSERT_TRUE(runEventLoopUntil([&] { return window->Records().Count() == 51; }, PATIENCE_MS));
    // The Day range ends at now, so the new record joins the ten of the last pass in view.
    EXPECT_EQ(inView(*window), 11u);
    // Byte 200 is read as (200 + 60) / 20 = 13.
    EXPECT_EQ(window->Records().Values(VOLTS).back(), (200 + 60) / 20.0);
}

// Whatever the archive gains while the window is open appears within a second, whatever its
// time: a fetch or an import of older receptions lands among those shown.
TEST_F(HistoryWindowTest, OlderFramesTheArchiveGainsAppearAmongTheOthers)
{
    ArchiveWriter writer(ArchiveTargetNamed(file), file);
    const auto window = open(&writer);
    const qint64 tenDaysAgo = clock.NowUtc().toMSecsSinceEpoch() - 10 * DAY_MS;
    for (const ArchiveEntry& entry : pass(tenDaysAgo, 5, 150))
        writer.Add(entry);
    // Five frames ten days old, added through the writer.
    ASSERT_TRUE(runEventLoopUntil([&] { return window->Records().Count() == 55; }, PATIENCE_MS)) << window->Records().Count();
    const std::span<const qint64> times = window->Records().Times();
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    // The twenty records of 40 days ago come first, so the oldest new one takes index 20.
    EXPECT_EQ(times[20], tenDaysAgo) << "after the pass of 40 days ago";
    EXPECT_EQ(window->Records().Values(VOLTS)[20], (150 + 60) / 20.0);
}

// An alarm of the battery in each pass of the fixture: red 40 days ago, yellow 3 days ago
// (both ended), red two hours ago and standing; a mode change in the first pass. Each is
// kept with the archived records that cause it.
Judgements passAlarms(qint64 now)
{
    // pass() builds beacons the same way every time, so beacon n is rebuilt by making n + 1 and
    // taking the last. Its instant and frame then match those SetUp archived.
    const auto beacon = [now](qint64 passAgoMs, int n) { return pass(now - passAgoMs, n + 1, 10).back(); };
    // A volts alarm from beacon first to beacon end. Without an end the alarm stands, and endMs
    // and endFrame stay unset.
    const auto alarm = [&](qint64 passAgoMs, int first, std::optional<int> end, Severity severity) {
        AlarmRow row;
        row.field = VOLTS;
        row.severity = severity;
        row.limit = QStringLiteral("red_low");
        row.startMs = beacon(passAgoMs, first).reception.utcMs;
        row.firstFrame = row.lastFrame = beacon(passAgoMs, first).frame;
        if (end) {
            row.endMs = beacon(passAgoMs, *end).reception.utcMs;
            row.endFrame = beacon(passAgoMs, *end).frame;
        }
        return row;
    };
    Judgements judged;
    // Red from beacon 2 to 6 forty days ago, yellow from 3 to 5 three days ago, and red from
    // beacon 1 of the last pass on.
    judged.alarms = {alarm(40 * DAY_MS, 2, 6, Severity::Red), alarm(3 * DAY_MS, 3, 5, Severity::Yellow),
                     alarm(7200000, 1, std::nullopt, Severity::Red)};
    TelemetryEvent modeChange;
    modeChange.kind = TelemetryEvent::Kind::ModeChange;
    modeChange.at.rxMs = beacon(40 * DAY_MS, 3).reception.utcMs;
    modeChange.at.frame = beacon(40 * DAY_MS, 3).frame;
    modeChange.detail = QStringLiteral("NOMINAL to SAFE");
    judged.events = {modeChange};
    return judged;
}

// The archive's alarms shade their field's lane, its events stand on the time axis, and
// "Next alarm" and "Previous alarm" move the view to each in turn, the status line naming it.
TEST_F(HistoryWindowTest, AlarmsAndEventsStandOnTheTimeAxisAndTheButtonsGoToThem)
{
    const qint64 now = clock.NowUtc().toMSecsSinceEpoch();
    {
        SqliteArchive archive(file);
        QString why;
        // The judgements go straight into the archive before the window opens. The block ends this
        // archive object before the window reads.
        ASSERT_TRUE(archive.Open(why) && archive.WriteJudgements(passAlarms(now), false, why)) << why.toStdString();
    }
    const auto window = open();
    window->ChooseFields({VOLTS, TEMP});
    paint(*window);
    const HistoryChart& chart = window->Chart();
    ASSERT_EQ(chart.DrawnAlarms().size(), 2u);
    // One per pass, days apart, so none merge.
    ASSERT_EQ(chart.DrawnAlarms()[0].size(), 3u) << "the battery's three alarms, apart over 40 days";
    EXPECT_EQ(chart.DrawnAlarms()[0][0].severity, Severity::Red);
    EXPECT_EQ(chart.DrawnAlarms()[0][1].severity, Severity::Yellow);
    const double msPerColumn = static_cast<double>(chart.ViewToMs() - chart.ViewFromMs()) / static_cast<int>(chart.PlotArea().width());
    // The standing alarm's run ends at the column of the last record, not at the view's end.
    EXPECT_NEAR(chart.DrawnAlarms()[0][2].toColumn, (window->Records().Times().back() - chart.ViewFromMs()) / msPerColumn, 1)
        << "the standing alarm reaches the last record";
    EXPECT_TRUE(chart.DrawnAlarms()[1].empty()) << "the temperature has none";
    EXPECT_EQ(chart.DrawnEvents(), 1);

    auto* next = window->findChild<QPushButton*>(QStringLiteral("historyNextAlarm"));
    auto* previous = window->findChild<QPushButton*>(QStringLiteral("historyPreviousAlarm"));
    ASSERT_TRUE(next && previous);
    EXPECT_TRUE(next->isEnabled());
    // Zoomed in to hours, from the middle of the 40 days.
    for (int notch = 0; notch < 20; ++notch) {
        const QPointF middle = chart.PlotArea().center();
        QWheelEvent wheel(middle, chart.mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window->Chart(), &wheel);
    }
    const auto centre = [&] { return (chart.ViewFromMs() + chart.ViewToMs()) / 2; };
    const qint64 span = chart.ViewToMs() - chart.ViewFromMs();
    next->click();
    // Next takes the first alarm after the view's middle, the yellow one, and centres on its
    // start. That is beacon 3, 90 s after the pass began.
    EXPECT_EQ(centre(), now - 3 * DAY_MS + 90000) << "the fourth beacon of the pass";
    EXPECT_EQ(chart.ViewToMs() - chart.ViewFromMs(), span) << "the span is kept";
    EXPECT_TRUE(window->Status().startsWith(QStringLiteral("Battery Volt yellow from "))) << window->Status().toStdString();
    next->click();
    EXPECT_TRUE(window->Status().startsWith(QStringLiteral("Battery Volt red since "))) << window->Status().toStdString();
    // Beacon 1 of the last pass, 30 s in. A standing alarm reads "since" rather than "from".
    EXPECT_EQ(centre(), now - 7200000 + 30000);
    next->click();
    EXPECT_EQ(window->Status(), QStringLiteral("No more alarms of the fields charted that way"));
    previous->click();
    // Previous starts from the red alarm on show and goes back to the yellow.
    EXPECT_TRUE(window->Status().startsWith(QStringLiteral("Battery Volt yellow from "))) << "from the alarm shown, not the view's middle";
    previous->click();
    EXPECT_TRUE(window->Status().startsWith(QStringLiteral("Battery Volt red from "))) << window->Status().toStdString();

    // Choosing a range shows all of it, so nothing in the range lies before the view.
    window->ChooseRange(HistoryRange::Week);
    previous->click();
    EXPECT_EQ(window->Status(), QStringLiteral("No more alarms of the fields charted that way")) << "none in the range before the view";

    window->ChooseFields({TEMP});
    // TEMP has no alarms, so Next is disabled.
    EXPECT_FALSE(next->isEnabled()) << "no alarm of the fields charted";
}

// A field's limits shade its lane beyond them.
TEST_F(HistoryWindowTest, TheLimitsShadeTheLaneBeyondThem)
{
    const auto window = open();
    paint(*window);
    // The only lane's drawn points give the lowest and highest volts.
    const std::vector<ReducedPoint> drawn = window->Chart().DrawnPoints().at(0);
    const auto [low, high] = std::minmax_element(drawn.begin(), drawn.end(),
                                                 [](const ReducedPoint& a, const ReducedPoint& b) { return a.value < b.value; });
    const QRectF plot = window->Chart().PlotArea();
    // Between the passes no line is drawn: the band alone colours the lane there.
    const auto redness = [&](qreal y) {
        const QColor pixel = window->Chart().grab().toImage().pixelColor(QPointF(plot.center().x(), y).toPoint());
        // Red minus green measures how red a pixel is.
        return pixel.red() - pixel.green();
    };
    // Eight pixels above the plot's bottom, at its middle, where no line is drawn.
    EXPECT_EQ(redness(plot.bottom() - 8), 0) << "no limits, no band";
    FieldLimitSet limits{};
    // red_low lies halfway between the lowest and highest values, so the lower part of the lane
    // lies beyond it.
    limits[VOLTS].redLow = (low->value + high->value) / 2;
    window->SetLimits(limits);
    EXPECT_GT(redness(plot.bottom() - 8), 10) << "below red_low";
    EXPECT_EQ(redness(plot.top() + plot.height() / 4), 0) << "above it";
}

TEST(HistoryMenu, OpensOnTheSelectedFieldOfTheWindowsArchive)
{
    WindowFixture f;
    // The archive the menu's window reads: the default file in the window's capture folder.
    const QString file = QDir(f.window->Places().captureFolder).filePath(DEFAULT_ARCHIVE_FILE);
    // No ManualClock here: the pass is placed a day before the real now.
    ASSERT_TRUE(archive(file, pass(QDateTime::currentMSecsSinceEpoch() - DAY_MS, 5, 10)));
    f.window->Selection().SelectField(TEMP);
    QAction* history = f.child<QAction>(QStringLiteral("historyAction"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    history->trigger();
    auto* window = f.window->findChild<HistoryWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->IsReading(); }, PATIENCE_MS));
    EXPECT_EQ(window->Records().Count(), 5u);
    EXPECT_EQ(window->Chart().Fields(), QList<int>{TEMP});
    // The history window reads the archive into its own records, and the main window's store stays
    // empty.
    EXPECT_EQ(f.window->Store().RecordCount(), 0) << "the main window keeps its own records";
}

} // namespace
