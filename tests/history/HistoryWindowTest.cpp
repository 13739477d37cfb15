#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "archive/ArchiveWriter.h"
#include "archive/SqliteArchive.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "ui/FieldSelection.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryWindow.h"
#include "../ui/WindowFixture.h"

namespace {

constexpr int MODE = 0;     // Operation Mode: SAFE, INIT, NOMINAL, RECOVERY
constexpr int VOLTS = 1;    // Battery Volt
constexpr int TEMP = 6;     // Battery Temp
constexpr qint64 DAY_MS = 24LL * 3600 * 1000;

// A pass of `count` beacons 30 s apart from `startMs`; beacon n has mode n % 4, battery
// byte `volts + n` and temperature byte 100 - n. The on-board clock tells the beacons of
// passes apart: the archive keeps every frame once.
std::vector<ArchiveEntry> pass(qint64 startMs, int count, int volts)
{
    std::vector<ArchiveEntry> entries;
    for (int n = 0; n < count; ++n) {
        ArchiveEntry entry;
        const auto clock = static_cast<quint32>(startMs / 1000 + n * 30);
        entry.frame = makeBeacon({{30, static_cast<std::uint8_t>(clock >> 24)}, {31, static_cast<std::uint8_t>(clock >> 16)},
                                  {32, static_cast<std::uint8_t>(clock >> 8)}, {33, static_cast<std::uint8_t>(clock)},
                                  {36, static_cast<std::uint8_t>(n % 4)}, {37, static_cast<std::uint8_t>(volts + n)},
                                  {42, static_cast<std::uint8_t>(100 - n)}});
        const qint64 ms = startMs + n * 30000LL;
        entry.reception = Reception(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate), ms);
        entries.push_back(entry);
    }
    return entries;
}

bool archive(const QString& file, const std::vector<ArchiveEntry>& entries)
{
    SqliteArchive archive(file);
    QString why;
    ArchiveWrite added;
    return archive.Open(why) && archive.Write(entries, added, why);
}

// Three passes: 40 days ago (20 beacons), 3 days ago (20), two hours ago (10, the last).
class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const qint64 now = clock.NowUtc().toMSecsSinceEpoch();
        for (const auto& [start, count] : {std::pair{now - 40 * DAY_MS, 20}, {now - 3 * DAY_MS, 20}, {now - 7200000, 10}}) {
            const std::vector<ArchiveEntry> entries = pass(start, count, 10);
            ASSERT_TRUE(archive(file, entries));
        }
    }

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
    ASSERT_EQ(window->Records().Count(), 50u);
    EXPECT_EQ(inView(*window), 50u) << "it opens on everything";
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
    window->ChooseRange(HistoryRange::Between, {now - 41 * DAY_MS, now - 39 * DAY_MS});
    EXPECT_EQ(inView(*window), 20u);
}

TEST_F(HistoryWindowTest, SeveralFieldsShareTheTimeAxisAndGapsBreakTheLines)
{
    const auto window = open();
    window->ChooseFields({VOLTS, TEMP, MODE});
    paint(*window);
    const HistoryChart& chart = window->Chart();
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

TEST_F(HistoryWindowTest, TheTipNamesTheRecordUnderThePointerWithItsWords)
{
    const auto window = open(nullptr, MODE);
    window->ChooseRange(HistoryRange::LastPass);
    paint(*window);
    HistoryChart& chart = window->Chart();
    // The pointer over the last pass's third beacon: mode 2, NOMINAL.
    const qint64 third = window->Records().Times()[42];
    const QRectF plot = chart.PlotArea();
    const double x = plot.left() + plot.width() * static_cast<double>(third - chart.ViewFromMs())
                                       / static_cast<double>(chart.ViewToMs() - chart.ViewFromMs());
    QTest::mouseMove(&chart, QPoint(qRound(x), qRound(plot.center().y())));
    const QLabel* tip = chart.findChild<QLabel*>(QStringLiteral("historyTip"));
    ASSERT_TRUE(runEventLoopUntil([&] { return tip->isVisible(); }, PATIENCE_MS));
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
    const qint64 under = chart.ViewFromMs() + (chart.ViewToMs() - chart.ViewFromMs()) / 2;
    QWheelEvent wheel(middle, chart.mapToGlobal(middle), {}, QPoint(0, 360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    const qint64 span = chart.ViewToMs() - chart.ViewFromMs();
    EXPECT_LT(span, (chart.RangeToMs() - chart.RangeFromMs()) * 6 / 10);
    const qint64 underNow = chart.ViewFromMs() + span / 2;
    EXPECT_LT(std::abs(underNow - under), span / 50) << "the instant under the pointer stays there";

    // A drag to the left by a tenth of the plot shows a tenth of the span later; one far
    // beyond the range's end stops there.
    const auto drag = [&](int byPx) {
        QTest::mousePress(&chart, Qt::LeftButton, {}, middle);
        const QPointF to = middle + QPointF(byPx, 0);
        QMouseEvent move(QEvent::MouseMove, to, chart.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to.toPoint());
    };
    const qint64 fromBefore = chart.ViewFromMs();
    const int tenth = static_cast<int>(plot.width() / 10);
    drag(-tenth);
    EXPECT_EQ(chart.ViewToMs() - chart.ViewFromMs(), span);
    EXPECT_NEAR(static_cast<double>(chart.ViewFromMs() - fromBefore), static_cast<double>(span) * tenth / plot.width(),
                static_cast<double>(span) / 1000);
    drag(-20 * tenth);
    EXPECT_EQ(chart.ViewToMs(), chart.RangeToMs());
    EXPECT_EQ(chart.ViewToMs() - chart.ViewFromMs(), span);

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
    EXPECT_TRUE(window->Status().contains(QStringLiteral("choose two fields")));
}

TEST_F(HistoryWindowTest, ExportWritesExactlyTheRecordsInViewAndPictureAPng)
{
    const auto window = open();
    const qint64 now = clock.NowUtc().toMSecsSinceEpoch();
    window->ChooseRange(HistoryRange::Between, {now - 4 * DAY_MS, now - DAY_MS});
    QString path;
    window->SetSaveChooser([&](const QString&, const QString&) { return std::optional(path); });
    for (const char* name : {"view.csv", "view.jsonl"}) {
        path = folder.filePath(QLatin1String(name));
        window->Export();
        ASSERT_TRUE(runEventLoopUntil([&] { return !window->IsExporting(); }, PATIENCE_MS));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << window->Status().toStdString();
        const QList<QByteArray> lines = written.readAll().trimmed().split('\n');
        const bool table = path.endsWith(QStringLiteral(".csv"));
        EXPECT_EQ(lines.size(), 20 + (table ? 1 : 0)) << name;
        // The second pass, first to last.
        EXPECT_TRUE(lines[table ? 1 : 0].contains(QDateTime::fromMSecsSinceEpoch(now - 3 * DAY_MS, Qt::UTC).toString(Qt::ISODate).toUtf8()));
    }
    path = folder.filePath(QStringLiteral("chart.png"));
    window->SavePicture();
    const QImage picture(path);
    EXPECT_EQ(picture.size(), window->Chart().size());
    EXPECT_TRUE(window->Status().contains(QStringLiteral("saved")));
}

TEST_F(HistoryWindowTest, AFailedExportIsNotDone)
{
    const auto window = open();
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
    std::vector<ArchiveEntry> live = pass(clock.NowUtc().toMSecsSinceEpoch() - 1000, 1, 200);
    writer.Add(live.front());
    ASSERT_TRUE(runEventLoopUntil([&] { return window->Records().Count() == 51; }, PATIENCE_MS));
    EXPECT_EQ(inView(*window), 11u);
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
    ASSERT_TRUE(runEventLoopUntil([&] { return window->Records().Count() == 55; }, PATIENCE_MS)) << window->Records().Count();
    const std::span<const qint64> times = window->Records().Times();
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(times[20], tenDaysAgo) << "after the pass of 40 days ago";
    EXPECT_EQ(window->Records().Values(VOLTS)[20], (150 + 60) / 20.0);
}

TEST(HistoryMenu, OpensOnTheSelectedFieldOfTheWindowsArchive)
{
    WindowFixture f;
    const QString file = QDir(f.window->Places().captureFolder).filePath(DEFAULT_ARCHIVE_FILE);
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
    EXPECT_EQ(f.window->Store().RecordCount(), 0) << "the main window keeps its own records";
}

} // namespace
