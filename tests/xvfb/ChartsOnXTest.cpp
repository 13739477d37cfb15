// The charts as a user sees them on a real X server, with their screenshots in
// test-artifacts/ of the build folder: the main chart of a pass of 53 beacons, a battery
// sagging below its limit as it arrives, and the history of an archive whose receptions run
// over eight thousand years (a station's wrong clock).
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "archive/SqliteArchive.h"
#include "sources/KissFormat.h"
#include "support/Pictures.h"
#include "support/EventLoop.h"
#include "support/KissBeacons.h"
#include "support/LoopbackKissServer.h"
#include "support/ManualClock.h"
#include "support/RunBeacons.h"
#include "ui/AlarmsWindow.h"
#include "ui/FetchDialog.h"
#include "ui/FieldGrid.h"
#include "ui/FieldSelection.h"
#include "ui/RecordView.h"
#include "ui/WindowJudgement.h"
#include "ui/WindowLook.h"
#include "ui/TelemetryChart.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryWindow.h"
#include "../ui/WindowFixture.h"

namespace {

// The picture of `widget` once it shows more than a blank.
QImage shotOf(QWidget& widget, const std::function<bool()>& painted)
{
    QImage shot;
    EXPECT_TRUE(runEventLoopUntil([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(widget.winId()).toImage();
        return distinctColours(shot) > 16 && painted();
    }, PATIENCE_MS)) << "not painted";
    return shot;
}

void save(const QImage& shot, const char* name)
{
    QDir().mkpath(QStringLiteral(VORNAK_ARTIFACTS));
    EXPECT_TRUE(shot.save(QStringLiteral(VORNAK_ARTIFACTS "/") + QLatin1String(name)));
}

bool apart(const QList<QRectF>& rects)
{
    for (qsizetype i = 0; i < rects.size(); ++i) {
        for (qsizetype j = i + 1; j < rects.size(); ++j) {
            if (rects[i].intersects(rects[j]))
                return false;
        }
    }
    return true;
}

// A pass of 53 beacons, 30 s apart, each behind its time.
QByteArray passOf53()
{
    QByteArray log;
    const QDateTime start(QDate(2022, 1, 26), QTime(19, 30, 0), Qt::UTC);
    for (int n = 0; n < 53; ++n)
        log += KissFrame("\x09" + start.addSecs(30 * n).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz 'UTC'")).toLatin1())
             + kissBeacon(runBeacon(n + 1));
    return log;
}

TEST(ChartsOnX, TheMainChartOfAPassReadsWell)
{
    WindowFixture f;
    f.window->show();
    ASSERT_TRUE(f.importFiles({f.writeFile(QStringLiteral("pass.kss"), passOf53())}, ImportFormat::Kiss));
    auto* chart = f.child<TelemetryChart>(QStringLiteral("telemetryChart"));
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->RowCount(), 53);
    const QImage shot = shotOf(*f.window, [&] { return !chart->ShownLabels().isEmpty(); });
    save(shot, "main-window-pass.png");
    EXPECT_TRUE(apart(chart->ShownLabelRects()));
    EXPECT_EQ(chart->ShownLabels().front(), QStringLiteral("19:30:00"));
    EXPECT_EQ(chart->ShownLabels().back(), QStringLiteral("19:56:00"));
    EXPECT_GT(chart->ShownLabels().size(), 10) << "labels thinned, not dropped";
}

// A pass whose battery sags below its red limit in eclipse, received live: the value box red
// with the record at the worst, the limits' bands on the battery's chart, the alarm on the
// status line and in the Alarms window.
TEST(ChartsOnX, ABatteryBelowItsLimitIsSeenAsItArrives)
{
    constexpr int VOLTS = 1;  // (byte 37 + 60) / 20
    LoopbackKissServer server;
    ASSERT_TRUE(server.IsListening());
    ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(4, 0), Qt::UTC));
    WindowFixture f(server.ConfIni() + "LIMITS=team-limits.ini\r\n", pointLocale(), clock);
    f.writeFile(QStringLiteral("team-limits.ini"), "[battery_volt]\nred_low=6.6\nyellow_low=7.0\nyellow_high=8.3\n");
    f.window->Judgement().Load(f.folder.filePath(QStringLiteral("team-limits.ini")));
    f.window->show();
    f.child<QCheckBox>("liveClientBox")->click();
    ASSERT_TRUE(server.Accept());
    // Down from 8.0 V to 6.4 V over the eclipse, and back.
    int worst = 0;
    for (int n = 1; n <= 40; ++n) {
        const double volts = 6.4 + 1.6 * std::abs(n - 24) / 23.0;
        worst = volts == 6.4 ? n : worst;
        clock.Advance(30000);
        server.Send(kissBeacon(makeBeacon({{37, static_cast<std::uint8_t>(std::lround(volts * 20 - 60))}, {33, static_cast<std::uint8_t>(n)}})));
        ASSERT_TRUE(runEventLoopUntil([&] { return f.window->Store().RecordCount() == n; }, PATIENCE_MS));
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return f.status().startsWith(QStringLiteral("1 alarm: Battery Volt red from ")); }, PATIENCE_MS))
        << f.status().toStdString();
    f.window->Selection().SelectField(VOLTS);
    f.child<QScrollBar>(QStringLiteral("recordScrollBar"))->setValue(worst);
    EXPECT_EQ(f.window->findChild<FieldGrid*>()->ValueBox(VOLTS)->palette().color(QPalette::Base), WindowLook::AlarmRed);
    // The chart's scene takes in its new legend over a few turns of the event loop.
    save(shotOf(*f.window, [turns = 0]() mutable { return ++turns > 5; }), "main-window-alarm.png");
    EXPECT_EQ(f.child<QLineEdit>(QStringLiteral("statusLine"))->cursorPosition(), 0) << "the status line shows its start";

    AlarmsWindow* alarms = f.window->ShowAlarms();
    ASSERT_TRUE(runEventLoopUntil([&] { return alarms->isVisible() && alarms->AlarmTable()->rowCount() == 1; }, PATIENCE_MS))
        << "one alarm, yellow grown red";
    save(shotOf(*alarms, [turns = 0]() mutable { return ++turns > 5; }), "alarms-window.png");
}

// A station's wrong clock put receptions in 2000 and in 9999 beside a month of 2022: "All"
// spans them, and the years along the axis stand apart.
TEST(ChartsOnX, TheHistoryOfEightThousandYearsReadsWell)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("archive.sqlite"));
    std::vector<ArchiveEntry> entries;
    const auto add = [&](const QDateTime& at, int n) {
        ArchiveEntry entry;
        entry.frame = runBeacon(n);
        entry.reception = Reception(at.toString(Qt::ISODate), at.toMSecsSinceEpoch());
        entries.push_back(entry);
    };
    for (int n = 0; n < 600; ++n)
        add(QDateTime(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC).addSecs(4000LL * n), n + 1);
    add(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC), 1001);
    add(QDateTime(QDate(9999, 12, 31), QTime(22, 59, 59), Qt::UTC), 1002);
    {
        SqliteArchive archive(file);
        QString why;
        ArchiveWrite added;
        ASSERT_TRUE(archive.Open(why) && archive.Write(entries, added, why)) << why.toStdString();
    }
    ManualClock clock(QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC));
    HistoryWindow window(ArchiveTargetNamed(file), nullptr, 0, pointLocale(), clock);
    window.ChooseFields({0, 1});
    window.show();
    ASSERT_TRUE(runEventLoopUntil([&] { return !window.IsReading() && window.Records().Count() == 602u; }, PATIENCE_MS));
    const HistoryChart& chart = window.Chart();
    const QImage shot = shotOf(window, [&] { return chart.DrawnTicks().size() >= 2; });
    save(shot, "history-long-span.png");
    EXPECT_TRUE(apart(chart.DrawnLabelRects()));
    for (const QRectF& label : chart.DrawnLabelRects())
        EXPECT_TRUE(QRectF(chart.rect()).contains(label)) << "a time label is cut";
    EXPECT_LT(chart.ViewFromMs(), entries[600].reception.utcMs.value());
    EXPECT_GT(chart.ViewToMs(), entries[601].reception.utcMs.value());
}

// On a screen of 1280 x 720, every window and dialog the program opens after the main one
// opens wholly on it: the history beside the main window where it fits, else over it. The
// main window keeps its designed size, its top on the screen.
TEST(PlacementOnX, WindowsOpenWithinASmallScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LE(available.height(), 720) << "run on a 1280 x 720 screen";
    WindowFixture f;
    f.window->show();
    ASSERT_TRUE(runEventLoopUntil([&] { return f.window->isVisible(); }, PATIENCE_MS));
    EXPECT_EQ(f.window->size(), f.window->sizeHint()) << "the designed size";
    EXPECT_TRUE(available.contains(f.window->frameGeometry().topLeft()));

    const auto opened = [&](QWidget* window) {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(runEventLoopUntil([&] { return window->isVisible(); }, PATIENCE_MS));
        QCoreApplication::processEvents();
        EXPECT_TRUE(available.contains(window->frameGeometry()))
            << window->objectName().toStdString() << " at " << window->frameGeometry().x() << "," << window->frameGeometry().y()
            << " " << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    };
    opened(f.window->ShowHistory());
    f.child<QAction>(QStringLiteral("settingsAction"))->trigger();
    opened(f.window->findChild<QDialog*>(QStringLiteral("settingsDialog")));
    opened(f.window->FetchFromSatnogsDb());
    opened(f.window->ShowAlarms());
    f.child<QAction>(QStringLiteral("limitsAction"))->trigger();
    opened(f.window->findChild<QDialog*>(QStringLiteral("limitsDialog")));
    f.child<QAction>(QStringLiteral("infoAction"))->trigger();
    opened(f.window->findChild<QDialog*>(QStringLiteral("infoDialog")));
}

} // namespace
