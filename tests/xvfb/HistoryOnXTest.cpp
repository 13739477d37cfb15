// The history window on a real X server, drawing a year of beacons; its screenshot stays
// in test-artifacts/ of the build folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "archive/SqliteArchive.h"
#include "support/Pictures.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"
#include "ui/history/HistoryChart.h"
#include "ui/history/HistoryWindow.h"

namespace {

// 2022: ten passes a day of 20 beacons 30 s apart, the battery following the seasons and
// the orbit, a reset to SAFE now and then, and no receptions in the first half of July.
bool archiveAYear(const QString& file)
{
    SqliteArchive archive(file);
    QString why;
    if (!archive.Open(why))
        return false;
    const qint64 start = QDateTime(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    std::vector<ArchiveEntry> batch;
    ArchiveWrite added;
    for (int day = 0; day < 365; ++day) {
        if (day >= 181 && day < 196)
            continue;
        batch.clear();
        for (int pass = 0; pass < 10; ++pass) {
            for (int n = 0; n < 20; ++n) {
                const qint64 ms = start + day * 86400000LL + pass * 8640000LL + n * 30000LL;
                const double season = std::sin(2 * M_PI * day / 365.0);
                ArchiveEntry entry;
                // The on-board clock makes every frame one of its own: the archive keeps each once.
                const auto clock = static_cast<quint32>(ms / 1000);
                entry.frame = makeBeacon({{30, static_cast<std::uint8_t>(clock >> 24)}, {31, static_cast<std::uint8_t>(clock >> 16)},
                                          {32, static_cast<std::uint8_t>(clock >> 8)}, {33, static_cast<std::uint8_t>(clock)},
                                          {36, static_cast<std::uint8_t>(day % 50 == 7 && pass < 3 ? 0 : 2)},
                                          {37, static_cast<std::uint8_t>(100 + 20 * season + 5 * std::sin(n / 3.0))},
                                          {42, static_cast<std::uint8_t>(100 + 30 * season + pass)}});
                entry.reception = Reception(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate), ms);
                batch.push_back(entry);
            }
        }
        if (!archive.Write(batch, added, why))
            return false;
    }
    return true;
}

TEST(HistoryOnX, DrawsAYearOfBeacons)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("archive.sqlite"));
    ASSERT_TRUE(archiveAYear(file));
    ManualClock clock(QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC));
    HistoryWindow window(ArchiveTargetNamed(file), nullptr, 1, pointLocale(), clock);
    window.ChooseFields({0, 1, 6});
    window.show();
    ASSERT_TRUE(runEventLoopUntil([&] { return !window.IsReading() && window.Records().Count() == 350u * 200u; }, PATIENCE_MS))
        << window.Records().Count() << " records read";

    // Painted with the year once the screen shows it and its axis starts at January.
    const HistoryChart& chart = window.Chart();
    QImage shot;
    ASSERT_TRUE(runEventLoopUntil([&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        return distinctColours(shot) > 16 && !chart.DrawnTicks().empty() && chart.DrawnTicks().front().label == QLatin1String("2022-01");
    }, PATIENCE_MS)) << "the year was not painted";
    QDir().mkpath(QStringLiteral(VORNAK_ARTIFACTS));
    EXPECT_TRUE(shot.save(QStringLiteral(VORNAK_ARTIFACTS "/history-year.png")));
    for (const QRectF& label : chart.DrawnLabelRects())
        EXPECT_TRUE(QRectF(chart.rect()).contains(label)) << "a time label is cut";
}

} // namespace
