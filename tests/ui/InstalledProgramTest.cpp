/*
 * Runs the main window from a program installed under a temporary prefix, with HOME and the XDG
 * folders pointed at a fresh temporary user folder. SetUp finds the installed bin folder.
 * writeSettings puts a conf.ini where the window looks for settings, so it must run before start
 * builds the window. The tests then check that logs and pictures land under the user's folders and
 * that nothing is written beside the program.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "config/ProgramPlaces.h"
#include "support/EventLoop.h"
#include "support/InstalledLayout.h"
#include "support/LoopbackKissServer.h"
#include "support/ScopedEnvironment.h"
#include "ui/ExportCommands.h"
#include "ui/MainWindow.h"

namespace {

// The program as a package installs it (<prefix>/bin beside share/vornak/installed), run by
// a user whose XDG folders are fresh temporary ones.
class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin = installedBin(prefix);
        // A failed assertion inside installedBin only returns from that helper; checking
        // HasFailure here fails SetUp, so the test body never runs with an empty bin.
        ASSERT_FALSE(HasFailure());
    }

    QString home(const QString& relative) const { return user.filePath(relative); }

    void writeSettings(const QByteArray& text) const
    {
        // mkpath makes config and config/vornak in one call; the XDG config folder does not exist
        // in a fresh user folder.
        ASSERT_TRUE(QDir().mkpath(home(QStringLiteral("config/vornak"))));
        QFile file(home(QStringLiteral("config/vornak/conf.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    std::unique_ptr<MainWindow> start() const
    {
        return std::make_unique<MainWindow>(bin, pointLocale());
    }

    QTemporaryDir prefix;
    QString bin;
    QTemporaryDir user;
    // Declared after user so user.path() is already set when the variables are set. Members are
    // destroyed in reverse order, so the environment is restored before the user folder is
    // removed.
    ScopedEnvironment environment{{{"HOME", user.path()},
                                   {"XDG_CONFIG_HOME", user.filePath(QStringLiteral("config"))},
                                   {"XDG_DATA_HOME", user.filePath(QStringLiteral("data"))},
                                   {"XDG_PICTURES_DIR", user.filePath(QStringLiteral("pictures"))}}};
};

TEST_F(InstalledProgram, ReadsTheUsersSettingsAndWritesLogsAndPicturesIntoTheUsersFolders)
{
    LoopbackKissServer server;
    writeSettings(server.ConfIni());
    const auto window = start();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("connectionLabel"))->text(),
              QStringLiteral("[127.0.0.1:%1]").arg(server.Port()));

    // Ticking the box starts the live client; Accept confirms it reached the loopback server
    // before the status line is read.
    window->findChild<QCheckBox*>(QStringLiteral("liveClientBox"))->click();
    ASSERT_TRUE(server.Accept());
    const QString status = window->findChild<QLineEdit*>(QStringLiteral("statusLine"))->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Frames are logged to ") + home(QStringLiteral("data/vornak/"))))
        << status.toStdString();
    server.Send(kissBeacon(runBeacon(1)));
    // Waits until the record is stored, so the daily log has been opened before its file is
    // counted.
    ASSERT_TRUE(runEventLoopUntil([&] { return window->Store().RecordCount() == 1; }, PATIENCE_MS));
    EXPECT_EQ(QDir(home(QStringLiteral("data/vornak"))).entryList({QStringLiteral("*_vornak.kss")}).size(), 1);

    window->Exports().SaveSnapshot();
    EXPECT_TRUE(QFile::exists(home(QStringLiteral("pictures/vornak/vornak.png"))));
    // Lists every entry except . and .., so any file or folder created beside the installed
    // program fails the test.
    EXPECT_EQ(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList()) << "nothing is written beside the installed program";
}

TEST_F(InstalledProgram, WithoutSettingsStartsWithTheDefaultsAndWritesNothing)
{
    const auto window = start();
    EXPECT_TRUE(window->Places().installed);
    EXPECT_EQ(window->ImagePath(), home(QStringLiteral("pictures/vornak/")));
    EXPECT_TRUE(window->findChild<QLineEdit*>(QStringLiteral("statusLine"))->text().isEmpty());
    // Starting with defaults must not create the config or data folders.
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("config/vornak"))));
    EXPECT_FALSE(QFileInfo::exists(home(QStringLiteral("data/vornak"))));
}

} // namespace
