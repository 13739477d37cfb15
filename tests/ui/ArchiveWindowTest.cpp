#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/KissBeacons.h"
#include "support/ArchiveQuery.h"
#include "support/LoopbackKissServer.h"
#include "support/RunBeacons.h"
#include "ui/SettingsDialog.h"
#include "WindowFixture.h"

namespace {

class ArchiveWindow : public ::testing::Test {
protected:
    QString archive() const { return f->folder.filePath(QStringLiteral("vornak-archive.sqlite")); }
    QLabel* state() const { return f->child<QLabel>(QStringLiteral("shareStateLabel")); }

    bool archives(const char* sql, qint64 expected) const
    {
        return runEventLoopUntil([&] { return queryNumber(archive(), sql) == expected; }, PATIENCE_MS);
    }

    std::unique_ptr<WindowFixture> f;
};

// By default every imported and every live beacon is archived beside the program, each with
// its source, its origin and the station's callsign; the state shows beside the light once
// there is one.
TEST_F(ArchiveWindow, ImportedAndLiveBeaconsAreArchivedByDefault)
{
    LoopbackKissServer server;
    f = std::make_unique<WindowFixture>(server.ConfIni() + "CALLSIGN=DL1ABC\n");
    EXPECT_FALSE(QFile::exists(archive())) << "made when the first record is kept";
    EXPECT_FALSE(state()->isVisibleTo(f->window.get())) << "nothing archived, nothing to tell";
    const QString log = f->writeFile(QStringLiteral("pass.kss"), runKissLog(1, 3));
    ASSERT_TRUE(f->importFiles({log}, ImportFormat::Kiss));
    ASSERT_TRUE(archives("SELECT count(*) FROM reception WHERE source = 'kiss-file' AND station = 'DL1ABC'", 3));
    EXPECT_EQ(queryNumber(archive(), QStringLiteral("SELECT count(*) FROM reception WHERE origin = '%1'").arg(log).toUtf8().constData()), 3);

    f->child<QCheckBox>(QStringLiteral("liveClientBox"))->click();
    ASSERT_TRUE(server.Accept());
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
    f = std::make_unique<WindowFixture>("ARCHIVE=NO\n");
    ASSERT_TRUE(f->importFiles({f->writeFile(QStringLiteral("pass.kss"), runKissLog(1, 3))}, ImportFormat::Kiss));
    f->window.reset();
    EXPECT_FALSE(QFile::exists(f->folder.filePath(QStringLiteral("vornak-archive.sqlite"))));
}

// The dialog edits ARCHIVE and tries it off the window's thread.
TEST_F(ArchiveWindow, TheDialogSetsTheArchiveAndTestsIt)
{
    f = std::make_unique<WindowFixture>(QByteArray());
    f->child<QAction>(QStringLiteral("settingsAction"))->trigger();
    auto* dialog = f->child<SettingsDialog>(QStringLiteral("settingsDialog"));
    ASSERT_TRUE(dialog);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("archiveEdit"));
    EXPECT_EQ(edit->text(), QStringLiteral("YES"));
    const QString other = f->folder.filePath(QStringLiteral("team-copy.sqlite"));
    edit->setText(other);
    dialog->findChild<QPushButton*>(QStringLiteral("testArchiveButton"))->click();
    auto* answer = dialog->findChild<QLabel*>(QStringLiteral("archiveAnswerLabel"));
    ASSERT_TRUE(runEventLoopUntil([&] { return answer->text().endsWith(QLatin1String("will be made when the first record is archived.")); },
                                  PATIENCE_MS)) << answer->text().toStdString();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(contents(f->folder.filePath(QStringLiteral("conf.ini"))).contains("ARCHIVE=" + other.toUtf8()));

    f->decode(runBeacon(1), QStringLiteral("2022-01-26 19:00:00"));
    EXPECT_TRUE(runEventLoopUntil([&] { return queryNumber(other, "SELECT count(*) FROM telemetry") == 1; }, PATIENCE_MS));
}

} // namespace
