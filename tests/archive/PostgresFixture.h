#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "archive/PostgresArchive.h"
#include "support/Beacons.h"
#include "support/EventLoop.h"
#include "support/ThrowawayPostgres.h"

// 2022-01-26 19:39:39 UTC.
constexpr qint64 T0_MS = 1643225979000;

// Frame n: a beacon whose telemetry bytes 36 to 38 count n.
inline Beacon numberedFrame(int n)
{
    return makeBeacon({{36, static_cast<std::uint8_t>(n >> 16)},
                       {37, static_cast<std::uint8_t>(n >> 8)},
                       {38, static_cast<std::uint8_t>(n)}});
}

// A reception at an instant, with its time text as a source would write it; none for a
// time text that tells no instant.
inline ArchiveEntry entryOf(const Beacon& frame, const QString& station, std::optional<qint64> utcMs,
                            ReceptionSource source = ReceptionSource::Live, const QString& origin = QStringLiteral("kiss-server:8001"))
{
    const QString text = utcMs ? QDateTime::fromMSecsSinceEpoch(*utcMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                               : QStringLiteral("pass of %1").arg(station);
    return {frame, Reception(text, utcMs), station, source, origin, {}, std::nullopt};
}

// Polls until `done` holds, for at most `timeoutMs`: what the server does is seen only by
// asking it.
template <typename Predicate>
bool waitUntil(Predicate done, int timeoutMs = PATIENCE_MS)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A test with a PostgreSQL server of its own and an empty database "archive" on it; skipped,
// with why, where no server can be made.
class PostgresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.Problem().isEmpty())
            GTEST_SKIP() << "no PostgreSQL server for this test: " << server.Problem().toStdString();
        ASSERT_TRUE(server.CreateDatabase(QStringLiteral("archive")));
    }

    QString uri() const { return server.Uri(QStringLiteral("archive")); }

    std::unique_ptr<PostgresArchive> open()
    {
        auto archive = std::make_unique<PostgresArchive>(uri());
        QString why;
        EXPECT_TRUE(archive->Open(why)) << why.toStdString();
        return archive;
    }

    ArchiveWrite write(Archive& archive, const std::vector<ArchiveEntry>& batch)
    {
        ArchiveWrite added;
        QString why;
        EXPECT_TRUE(archive.Write(batch, added, why)) << why.toStdString();
        return added;
    }

    // What a query on the archive's database gives, as the superuser sees it: the first
    // value of each row, joined by "|".
    std::string rows(const QString& sql)
    {
        PostgresSession session(uri());
        const std::optional<QStringList> column = session.Column(sql);
        return column ? column->join(u'|').toStdString() : "failed: " + session.Error().toStdString();
    }

    ThrowawayPostgres server;
};
