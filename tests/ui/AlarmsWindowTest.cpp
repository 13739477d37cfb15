#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include "archive/ArchiveWriter.h"
#include "limits/JudgementText.h"
#include "support/ArchiveQuery.h"
#include "support/EventLoop.h"
#include "support/KissBeacons.h"
#include "support/LoopbackKissServer.h"
#include "support/ManualClock.h"
#include "ui/AlarmNotifier.h"
#include "ui/AlarmsWindow.h"
#include "ui/FieldGrid.h"
#include "ui/FieldSelection.h"
#include "ui/LimitPainting.h"
#include "ui/RecordView.h"
#include "ui/TelemetryChart.h"
#include "ui/WindowJudgement.h"
#include "ui/WindowLook.h"
#include "WindowFixture.h"

namespace {

const int VOLTS = 1;  // Battery Volt, (byte 37 + 60) / 20

// Beacon n with the battery at `volts`, its on-board clock at n seconds.
Beacon beaconAt(int n, double volts)
{
    return makeBeacon({{37, static_cast<std::uint8_t>(std::lround(volts * 20 - 60))}, {33, static_cast<std::uint8_t>(n)}});
}

QColor baseOf(const QLineEdit* box)
{
    return box->palette().color(QPalette::Base);
}

// A window whose limits file the team shares (LIMITS in conf.ini), following a KISS server,
// its reception times on a clock the test moves.
class LiveAlarms : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        f = std::make_unique<WindowFixture>(server.ConfIni() + "LIMITS=team-limits.ini\r\n", pointLocale(), clock);
        writeLimits("# shared by the team\n[battery_volt]\nyellow_low=6.9\nred_low=6.6\n");
        f->child<QCheckBox>("liveClientBox")->click();
        ASSERT_TRUE(server.Accept());
    }

    void writeLimits(const QByteArray& text)
    {
        f->writeFile(QStringLiteral("team-limits.ini"), text);
        f->window->Judgement().Load(f->folder.filePath(QStringLiteral("team-limits.ini")));
    }

    // The server sends beacon n a minute after the one before; the window stores it.
    void receive(int n, double volts)
    {
        clock.Advance(60000);
        const int before = f->window->Store().RecordCount();
        server.Send(kissBeacon(beaconAt(n, volts)));
        ASSERT_TRUE(runEventLoopUntil([&] { return f->window->Store().RecordCount() == before + 1; }, PATIENCE_MS));
        f->window->View().ShowRecord(before + 1);
    }

    // What the status line says once the alarm is told, which comes after its record.
    bool statusStartsWith(const char* text) const
    {
        return runEventLoopUntil([&] { return f->status().startsWith(QLatin1String(text)); }, PATIENCE_MS);
    }

    LoopbackKissServer server;
    ManualClock clock;
    std::unique_ptr<WindowFixture> f;
};

// A sag below the red limit is seen in the value box, on the status line and in the Alarms
// window as it arrives, stays latched after it ended, and goes once acknowledged.
TEST_F(LiveAlarms, ALiveAlarmShowsAtOnceAndLatchesUntilAcknowledged)
{
    FieldGrid* grid = f->window->findChild<FieldGrid*>();
    ASSERT_NE(grid, nullptr);
    QLineEdit* volts = grid->ValueBox(VOLTS);
    receive(1, 7.2);
    EXPECT_EQ(baseOf(volts), WindowLook::White);
    receive(2, 6.8);
    EXPECT_EQ(baseOf(volts), WindowLook::AlarmYellow);
    EXPECT_EQ(volts->toolTip().toStdString(), "Below the yellow low limit 6.9 V, an alarm since 19:41:39 UTC");
    receive(3, 6.5);
    EXPECT_EQ(baseOf(volts), WindowLook::AlarmRed);
    EXPECT_EQ(volts->toolTip().toStdString(), "Below the red low limit 6.6 V, an alarm since 19:41:39 UTC");
    EXPECT_TRUE(statusStartsWith("1 alarm: Battery Volt red since 19:41:39 UTC")) << f->status().toStdString();

    receive(4, 7.1);
    EXPECT_EQ(baseOf(volts), WindowLook::White);
    EXPECT_TRUE(volts->toolTip().isEmpty());
    EXPECT_TRUE(statusStartsWith("1 alarm: Battery Volt red from 19:41:39 UTC to 19:43:39 UTC"))
        << "an ended alarm stays until acknowledged: " << f->status().toStdString();

    AlarmsWindow* alarms = f->window->ShowAlarms();
    ASSERT_EQ(alarms->AlarmTable()->rowCount(), 1);
    EXPECT_EQ(alarms->AlarmTable()->item(0, 0)->text().toStdString(), "Battery Volt");
    EXPECT_EQ(alarms->AlarmTable()->item(0, 1)->text().toStdString(), "red");
    EXPECT_EQ(alarms->AlarmTable()->item(0, 4)->text().toStdString(), "6.5 V");
    alarms->AcknowledgeAll();
    EXPECT_TRUE(f->window->Judgement().LatchedText().isEmpty());
    EXPECT_TRUE(alarms->AlarmTable()->item(0, 5)->text().contains(QStringLiteral("19:43:39 UTC by"))) << "acknowledged at the clock's now";

    receive(5, 6.4);
    EXPECT_TRUE(statusStartsWith("1 alarm: Battery Volt red since 19:44:39 UTC")) << "a new alarm latches again";
    EXPECT_TRUE(runEventLoopUntil([&] { return alarms->AlarmTable()->rowCount() == 2; }, PATIENCE_MS)) << "the window lists it as it comes";
}

// New limits apply at once: the record in view is judged again and the chart shows them.
TEST_F(LiveAlarms, NewLimitsApplyAtOnceToTheViewAndTheChart)
{
    receive(1, 7.2);
    FieldGrid* grid = f->window->findChild<FieldGrid*>();
    f->window->Selection().SelectField(VOLTS);
    TelemetryChart* chart = f->window->findChild<TelemetryChart*>();
    ASSERT_EQ(chart->Limits().size(), 2u);
    EXPECT_EQ(chart->Limits()[0].limit, 6.6);

    f->window->Judgement().Apply([] {
        FieldLimitSet fields{};
        fields[VOLTS].yellowHigh = 7.0;
        return fields;
    }());
    f->window->View().ShowRecord(1);
    EXPECT_EQ(baseOf(grid->ValueBox(VOLTS)), WindowLook::AlarmYellow);
    EXPECT_EQ(grid->ValueBox(VOLTS)->toolTip().toStdString(), "Above the yellow high limit 7 V") << "beyond, but no alarm yet: none stands";
}

// A window with no limits file judges nothing and writes nothing, as before there were
// limits; File > Limits... makes the file with the defaults, which apply at once.
TEST(WindowLimits, TheFileIsMadeWithTheDefaultsOnFirstUseOfTheLimitsWindow)
{
    WindowFixture f;
    const QString file = f.folder.filePath(QStringLiteral("vornak-limits.ini"));
    ASSERT_TRUE(f.importFiles({f.writeFile(QStringLiteral("safe.csv"), "2025-03-01 04:10:30|" + beaconHex(makeBeacon({{36, 0}})) + "\r\n")},
                              ImportFormat::Satnogs));
    QLineEdit* mode = f.window->findChild<FieldGrid*>()->ValueBox(0);
    ASSERT_EQ(mode->text(), QStringLiteral("SAFE"));
    EXPECT_NE(baseOf(mode), WindowLook::AlarmRed);
    EXPECT_FALSE(QFile::exists(file));

    f.child<QAction>(QStringLiteral("limitsAction"))->trigger();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(baseOf(mode), WindowLook::AlarmRed) << "SAFE is red by default";
}

// The notification's words; the offscreen desktop has no notification area, and no
// notification blocks.
TEST(AlarmNotifier, NamesTheFieldTheLimitAndTheTimeAndNeverWaits)
{
    AlarmChange change;
    change.field = VOLTS;
    change.severity = Severity::Red;
    change.crossing = {Severity::Red, QStringLiteral("red_low"), 6.6};
    change.worstValue = 6.4;
    change.first.rxMs = 1740802394000;  // 2025-03-01 04:13:14 UTC
    const auto [title, text] = AlarmNotifier::Words(change);
    EXPECT_EQ(title.toStdString(), "VORNAK: Battery Volt red");
    EXPECT_EQ(text.toStdString(), "Below the red low limit 6.6 V at 04:13:14 UTC");
    AlarmNotifier notifier;
    change.state = AlarmChange::State::End;
    EXPECT_FALSE(notifier.Tell(change)) << "an end is not told";
}

TEST(LimitBands, MarkWhatLiesBeyondEachLimit)
{
    FieldLimits limits;
    limits.redLow = 6.6;
    limits.yellowLow = 6.9;
    limits.redHigh = 8.4;
    const std::vector<LimitBand> bands = LimitBands(VOLTS, limits);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0].low, std::nullopt);
    EXPECT_EQ(bands[0].high, 6.6);
    EXPECT_EQ(bands[1].low, 6.6) << "yellow reaches down to red";
    EXPECT_EQ(bands[1].high, 6.9);
    EXPECT_EQ(bands[2].low, 8.4);
    EXPECT_EQ(bands[2].high, std::nullopt);
    limits.enabled = false;
    EXPECT_TRUE(LimitBands(VOLTS, limits).empty());

    FieldLimits mode;
    mode.redWords = {QStringLiteral("SAFE")};
    mode.yellowWords = {QStringLiteral("RECOVERY")};
    const std::vector<LimitBand> words = LimitBands(0, mode);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].low, -0.5) << "SAFE is word 0";
    EXPECT_EQ(words[0].severity, Severity::Red);
    EXPECT_EQ(words[1].low, 2.5) << "RECOVERY is word 3";
}

// An import into the archive keeps its alarms there; the Alarms window reads them for a range
// and acknowledges them in the archive.
TEST(ArchivedAlarms, AnImportsAlarmsAreArchivedListedAndAcknowledged)
{
    QTemporaryDir data;
    const QString archive = data.filePath(QStringLiteral("archive.sqlite"));
    WindowFixture f("ARCHIVE=" + archive.toUtf8() + "\r\nCALLSIGN=DL1ABC\r\n");
    f.writeFile(QStringLiteral("vornak-limits.ini"), "[battery_volt]\nred_low=6.6\n");
    f.window->Judgement().Load(f.folder.filePath(QStringLiteral("vornak-limits.ini")));
    QByteArray lines;
    const double volts[] = {7.2, 6.5, 6.4, 7.0, 7.1, 6.3, 7.2};
    for (int n = 0; n < 7; ++n)
        lines.prepend(QStringLiteral("2025-03-01 04:%1:30|").arg(10 + n).toUtf8() + beaconHex(beaconAt(n, volts[n])) + "\r\n");
    ASSERT_TRUE(f.importFiles({f.writeFile(QStringLiteral("pass.csv"), lines)}, ImportFormat::Satnogs));
    ASSERT_TRUE(runEventLoopUntil([&] { return f.window->Archiving()->State().archived == 7; }, PATIENCE_MS));
    EXPECT_EQ(queryNumber(archive, "SELECT count(*) FROM alarm WHERE end_time IS NOT NULL"), 2);
    EXPECT_TRUE(f.window->Judgement().LatchedText().isEmpty()) << "an import's alarms are not live ones";

    AlarmsWindow* alarms = f.window->ShowAlarms();
    EXPECT_EQ(alarms->AlarmTable()->rowCount(), 2) << "the records in the window";
    bool shown = false;
    QObject::connect(alarms, &AlarmsWindow::Shown, [&] { shown = true; });
    const qint64 start = QDateTime(QDate(2025, 3, 1), QTime(4, 0), Qt::UTC).toMSecsSinceEpoch();
    alarms->ShowArchive({start, start + 14 * 60000});
    ASSERT_TRUE(runEventLoopUntil([&] { return shown; }, PATIENCE_MS));
    ASSERT_EQ(alarms->AlarmTable()->rowCount(), 1) << "the first alarm ended at 04:13:30";
    EXPECT_EQ(alarms->AlarmTable()->item(0, 2)->text().toStdString(), "2025-03-01 04:11:30 UTC");
    shown = false;
    alarms->AcknowledgeAll();
    ASSERT_TRUE(runEventLoopUntil([&] { return shown; }, PATIENCE_MS));
    EXPECT_EQ(queryNumber(archive, "SELECT count(*) FROM alarm WHERE acknowledged_by = 'DL1ABC'"), 1);
    EXPECT_TRUE(alarms->AlarmTable()->item(0, 5)->text().endsWith(QStringLiteral("by DL1ABC")));
}

} // namespace
