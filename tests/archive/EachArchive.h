#pragma once

#include <memory>
#include <optional>

#include <QTemporaryDir>

#include "archive/PostgresFixture.h"
#include "archive/SqliteArchive.h"

// A test run once on the station's SQLite file ("sqlite") and once on the team's PostgreSQL
// database ("postgres"), each opened empty; skipped, with why, where no server can be made.
class EachArchiveTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (isPostgres()) {
            server.emplace();
            if (!server->Problem().isEmpty())
                GTEST_SKIP() << "no PostgreSQL server for this test: " << server->Problem().toStdString();
            ASSERT_TRUE(server->CreateDatabase(QStringLiteral("archive")));
            archive = std::make_unique<PostgresArchive>(server->Uri(QStringLiteral("archive")));
        } else {
            archive = std::make_unique<SqliteArchive>(file());
        }
        QString why;
        ASSERT_TRUE(archive->Open(why)) << why.toStdString();
    }

    bool isPostgres() const { return QLatin1String(GetParam()) == QLatin1String("postgres"); }
    QString file() const { return dir.filePath(QStringLiteral("archive.sqlite")); }

    void write(const std::vector<ArchiveEntry>& batch)
    {
        ArchiveWrite added;
        QString why;
        ASSERT_TRUE(archive->Write(batch, added, why)) << why.toStdString();
    }

    QTemporaryDir dir;
    std::optional<ThrowawayPostgres> server;
    std::unique_ptr<Archive> archive;
};
