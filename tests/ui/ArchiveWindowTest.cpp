/*
 * Drives the main window through imports, live KISS frames, the settings dialog and closing, and
 * checks what reaches the archive by counting rows with SQL. Each test builds its own
 * WindowFixture from a configuration text, so the fixture is held by pointer and made inside the
 * test body. Archive writing happens off the window's thread, so checks poll the archive file or
 * the state label through runEventLoopUntil instead of reading once. Resetting the window closes
 * it, which lets waiting records be written before a file is inspected.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "archive/ArchiveWriter.h"
#include "archive/SqliteArchive.h"
#include "support/ArchiveQuery.h"
#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/KissBeacons.h"
#include "support/LoopbackKissServer.h"
#include "support/ManualClock.h"
#include "support/RunBeacons.h"
#include "support/ThrowawayPostgres.h"
#include "ui/SettingsDialog.h"
#include "WindowFixture.h"

namespace {

// Shared helpers for the archive tests; every one reads f, so it may be used only after the test
// has created the fixture.
class ArchiveWindow : public ::testing::Test {
protected:
    QString archive() const { return f->folder.filePath(QStringLiteral("vornak-archive.sqlite")); }
    QLabel* state() const { return f->child<QLabel>(QStringLiteral("shareStateLabel")); }

    // True once the count query on the default archive gives expected within PATIENCE_MS and false
    // on time-out, so callers wrap it in ASSERT_TRUE; the query runs again on each turn of the
    // loop.
    bool archives(const char* sql, qint64 expected) const
    {
        return runEventLoopUntil([&] { return queryNumber(archive(), sql) == expected; }, PATIENCE_MS);
    }

    // "Settings...", ARCHIVE set to `setting`, OK.
    void setArchive(const QString& setting) const
    {
        // Goes through the dialog as a user would, so the setting is taken the same way as in
        // TheDialogSetsTheArchiveAndTestsIt; an ASSERT here only returns from this helper, so the
        // calling test goes on after a missing dialog.
        f->child<QAction>(QStringLiteral("settingsAction"))->trigger();
        auto* dialog = f->child<SettingsDialog>(QStringLiteral("settingsDialog"));
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("archiveEdit"))->setText(setting);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    // Null until a test makes it.
    std::unique_ptr<WindowFixture> f;
};

// By default every imported and every live beacon is archived beside the program, each with
// its source, its origin and the station's callsign; the state shows beside the light once
// there is one.
TEST_F(ArchiveWindow, ImportedAndLiveBeaconsAreArchivedByDefault)
{
    LoopbackKissServer server;
    f = std::make_unique<WindowFixture>(server.ConfIni() + "CALLSIGN=DL1ABC\n");
    // The archive file does not exist until the first record is kept.
    EXPECT_FALSE(QFile::exists(archive())) << "made when the first record is kept";
    EXPECT_FALSE(state()->isVisibleTo(f->window.get())) << "nothing archived, nothing to tell";
    // The log holds beacons 1 to 3, so three file receptions are expected, each with the station
    // taken from CALLSIGN.
    const QString log = f->writeFile(QStringLiteral("pass.kss"), runKissLog(1, 3));
    ASSERT_TRUE(f->importFiles({log}, ImportFormat::Kiss));
    ASSERT_TRUE(archives("SELECT count(*) FROM reception WHERE source = 'kiss-file' AND station = 'DL1ABC'", 3));
    // A file reception's origin is the imported file's path.
    EXPECT_EQ(queryNumber(archive(), QStringLiteral("SELECT count(*) FROM reception WHERE origin = '%1'").arg(log).toUtf8().constData()), 3);

    // Ticking the live client makes the window connect to the loopback server named in the
    // configuration; Accept waits for that connection before any frame is sent.
    f->child<QCheckBox>(QStringLiteral("liveClientBox"))->click();
    ASSERT_TRUE(server.Accept());
    // Beacons 4 and 1 arrive live, giving two receptions with the server's address as origin;
    // beacon 1 adds no telemetry row, so telemetry holds 3 + 1 = 4 rows while receptions total 3 +
    // 2 = 5, the number the label shows.
    server.Send(kissBeacon(runBeacon(4)) + kissBeacon(runBeacon(1)));
    ASSERT_TRUE(archives("SELECT count(*) FROM reception WHERE source = 'live'", 2));
    EXPECT_EQ(queryNumber(archive(), QStringLiteral("SELECT count(*) FROM reception WHERE origin = '127.0.0.1:%1'")
                                         .arg(server.Port()).toUtf8().constData()), 2);
    EXPECT_EQ(queryNumber(archive(), "SELECT count(*) FROM telemetry"), 4) << "the live beacon 1 is a second reception";
    ASSERT_TRUE(runEventLoopUntil([&] { return state()->text().contains(QLatin1String("archived 5")); }, PATIENCE_MS))
        << state()->text().toStdString();
    EXPECT_TRUE(state()->isVisibleTo(f->window.get()));
}

TEST_F(ArchiveWindow, ArchiveNoKeepsNothing)
{
    // Closing the window after the import would write anything still queued, so a missing file
    // afterwards shows nothing was kept.
    f = std::make_unique<WindowFixture>("ARCHIVE=NO\n");
    ASSERT_TRUE(f->importFiles({f->writeFile(QStringLiteral("pass.kss"), runKissLog(1, 3))}, ImportFormat::Kiss));
    f->window.reset();
    EXPECT_FALSE(QFile::exists(f->folder.filePath(QStringLiteral("vornak-archive.sqlite"))));
}

// The dialog edits ARCHIVE and tries it off the window's thread.
TEST_F(ArchiveWindow, TheDialogSetsTheArchiveAndTestsIt)
{
    // With an empty configuration the archive setting shows its default, YES.
    f = std::make_unique<WindowFixture>(QByteArray());
    f->child<QAction>(QStringLiteral("settingsAction"))->trigger();
    auto* dialog = f->child<SettingsDialog>(QStringLiteral("settingsDialog"));
    ASSERT_TRUE(dialog);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("archiveEdit"));
    EXPECT_EQ(edit->text(), QStringLiteral("YES"));
    const QString other = f->folder.filePath(QStringLiteral("team-copy.sqlite"));
    edit->setText(other);
    // The test runs off the window's thread, so its answer comes later and is polled; the file
    // does not exist yet, so the answer says it will be made.
    dialog->findChild<QPushButton*>(QStringLiteral("testArchiveButton"))->click();
    auto* answer = dialog->findChild<QLabel*>(QStringLiteral("archiveAnswerLabel"));
    ASSERT_TRUE(runEventLoopUntil([&] { return answer->text().endsWith(QLatin1String("will be made when the first record is archived.")); },
                                  PATIENCE_MS)) << answer->text().toStdString();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // OK saves the setting into conf.ini, and the next decoded beacon goes to the new file, not to
    // the default archive.
    EXPECT_TRUE(contents(f->folder.filePath(QStringLiteral("conf.ini"))).contains("ARCHIVE=" + other.toUtf8()));

    f->decode(runBeacon(1), QStringLiteral("2022-01-26 19:00:00"));
    EXPECT_TRUE(runEventLoopUntil([&] { return queryNumber(other, "SELECT count(*) FROM telemetry") == 1; }, PATIENCE_MS));
}

// A team archive that refuses the records is told as refusing them, with the server's
// reason, beside the light and on the status line, and stays told until the setting changes.
TEST_F(ArchiveWindow, ARefusingTeamArchiveIsShownUntilTheSettingChanges)
{
    // A throwaway PostgreSQL server; without one the test is skipped rather than failed.
    ThrowawayPostgres server;
    if (!server.Problem().isEmpty())
        GTEST_SKIP() << "no PostgreSQL server for this test: " << server.Problem().toStdString();
    ASSERT_TRUE(server.CreateDatabase(QStringLiteral("team")));
    PostgresSession admin(server.Uri(QStringLiteral("postgres")));
    // The visitor role may log in but is granted nothing, so the team database refuses its writes
    // with the server's permission error.
    ASSERT_TRUE(admin.Run(QStringLiteral("CREATE ROLE visitor LOGIN")));
    f = std::make_unique<WindowFixture>("ARCHIVE=" + server.Uri(QStringLiteral("team"), QStringLiteral("visitor")).toUtf8() + "\n");
    // The three imported records are still kept in the local archive, where they wait in
    // team_outbox; the label counts both and carries the server's reason, and the status line
    // repeats the refusal.
    ASSERT_TRUE(f->importFiles({f->writeFile(QStringLiteral("pass.kss"), runKissLog(1, 3))}, ImportFormat::Kiss));
    ASSERT_TRUE(runEventLoopUntil([&] { return state()->text().startsWith(QLatin1String("archived 3; 3 waiting for the team archive")); },
                                  PATIENCE_MS)) << state()->text().toStdString();
    EXPECT_TRUE(state()->text().contains(QLatin1String("refuses them"))) << state()->text().toStdString();
    EXPECT_TRUE(state()->text().contains(QLatin1String("permission denied for schema public"))) << state()->text().toStdString();
    EXPECT_TRUE(f->status().contains(QLatin1String("refuses them"))) << f->status().toStdString();
    ASSERT_TRUE(archives("SELECT count(*) FROM team_outbox", 3));

    // A fourth record joins the outbox and the refusal stays shown: a new record does not clear
    // it, only a change of setting does.
    f->decode(runBeacon(4), QStringLiteral("2022-01-26 19:00:00"));
    ASSERT_TRUE(archives("SELECT count(*) FROM team_outbox", 4));
    EXPECT_TRUE(state()->text().contains(QLatin1String("refuses them"))) << "still refused: " << state()->text().toStdString();

    setArchive(QStringLiteral("NO"));
    EXPECT_FALSE(state()->isVisibleTo(f->window.get())) << state()->text().toStdString();
}

// Cancel, a new archive setting and closing answer at once while the archive waits for
// another program's lock that never ends; what could not be written is told.
TEST_F(ArchiveWindow, CancelANewSettingAndClosingAnswerAtOnceWhileTheArchiveIsLocked)
{
    ManualClock clock;  // stands still: only a stop ends the wait for the lock
    f = std::make_unique<WindowFixture>(QByteArray(), pointLocale(), clock);
    {
        // Made and closed with one record before the lock is taken, so the window's writer meets
        // an existing archive held by another connection.
        SqliteArchive made(archive());
        QString why;
        ArchiveWrite added;
        ASSERT_TRUE(made.Open(why) && made.Write(std::vector{ArchiveEntry{runBeacon(1), {}, {}, ReceptionSource::Live, {}, {}, std::nullopt}}, added, why));
    }
    // Holds the file's lock from another connection for the rest of the test.
    SqliteLockHolder other(archive());
    ASSERT_TRUE(other.Hold());
    // A log long enough that the import is still running once the writer's queue is full, as the
    // next assertions require.
    const QString big = f->writeFile(QStringLiteral("big.kss"), runKissLog(2, 120001));
    // The chooser is replaced so RunImportBatch takes the big log without showing a dialog.
    f->window->SetFileChooser([big](ImportFormat) { return std::optional<QStringList>(QStringList{big}); });
    f->window->RunImportBatch(ImportFormat::Kiss);
    // The writer waits for the lock, so the import waits for room in the archive's queue.
    ASSERT_TRUE(runEventLoopUntil([&] { return f->window->Archiving()->Queued() >= ArchiveWriter::QUEUE_ROOM; }, PATIENCE_MS));
    ASSERT_TRUE(f->window->IsImporting());

    // Cancel ends the import at once although the writer still waits on the lock.
    f->child<QPushButton>(QStringLiteral("cancelImportButton"))->click();
    EXPECT_FALSE(f->window->IsImporting());
    EXPECT_EQ(f->status(), QStringLiteral("Import cancelled"));

    // Beacon 2 is queued for the locked archive; changing ARCHIVE gives up that wait, and the
    // status names the old archive and SQLite's locked error for what it could not take.
    f->decode(runBeacon(2), QStringLiteral("2022-01-26 19:00:00"));
    setArchive(f->folder.filePath(QStringLiteral("other.sqlite")));
    EXPECT_TRUE(f->status().contains(QStringLiteral("records could not be archived into %1: ").arg(archive()))) << f->status().toStdString();
    EXPECT_TRUE(f->status().contains(QLatin1String("database is locked"))) << f->status().toStdString();

    // Beacon 3 goes to other.sqlite; closing writes it there, so that file holds exactly one
    // telemetry row and beacon 2 never reaches it.
    f->decode(runBeacon(3), QStringLiteral("2022-01-26 19:00:00"));
    f->window.reset();
    EXPECT_EQ(queryNumber(f->folder.filePath(QStringLiteral("other.sqlite")), "SELECT count(*) FROM telemetry"), 1)
        << "closing writes what waits where that needs no wait";
}

} // namespace
