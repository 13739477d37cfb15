/*
 * The tests drive the window's export and snapshot commands into failed writes, then check the
 * status line and what is left in the folder. SetUp imports a KISS file holding one timestamp
 * frame and two beacons, so each test starts with two records and pass.kss beside the settings.
 * The export test runs each fault maker with each export command. A maker prepares the target and
 * may return a FileSizeLimit guard that lasts only for the export call. The target is then
 * removed, so every pairing starts from the same folder.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "support/FileSizeLimit.h"
#include "support/LoopbackKissServer.h"
#include "ui/ExportCommands.h"
#include "WindowFixture.h"
#include "support/Files.h"

namespace {

// A pass of two beacons imported into the window, which archives nothing; the outputs go
// beside it.
class WriteFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        input = f.writeFile(QStringLiteral("pass.kss"), KissFrame("\x09" "2022-01-26 19:39:39.123 UTC")
                                                            + kissBeacon(runBeacon(1)) + kissBeacon(runBeacon(2)));
        // A fatal failure here skips the test body, so the tests never run against a store without
        // both records.
        ASSERT_TRUE(f.importFiles({input}, ImportFormat::Kiss));
        ASSERT_EQ(f.window->Store().RecordCount(), 2);
    }

    QString status() const { return f.child<QLineEdit>("statusLine")->text(); }
    // What is in the folder besides the settings.
    QStringList folderEntries() const
    {
        // Sorted by name, so the list compares directly with the sorted expectation in the export
        // test.
        QStringList entries = QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        entries.removeAll(QStringLiteral("conf.ini"));
        return entries;
    }

    WindowFixture f{"ARCHIVE=NO\n"};
    QString input;
};

// `verb` and then "<path>: <reason>", the reason not empty.
bool saysWhyNot(const QString& status, const QString& verb, const QString& path)
{
    // The path is escaped so its dots and slashes match literally, and the anchors make the
    // pattern cover the whole status. For example, "could not write /t/pass.csv: Is a directory"
    // matches, but "could not write /t/pass.csv: " does not.
    return QRegularExpression(QStringLiteral("^%1 %2: .+$").arg(verb, QRegularExpression::escape(path)))
        .match(status)
        .hasMatch();
}

struct ExportFault {
    const char* name;
    // Makes the fault at the export's target path; the guard, if any, lasts for the export.
    std::unique_ptr<FileSizeLimit> (*make)(const QString& target);
    // Chooses the check on the target: still a folder, or still holding the earlier export's
    // bytes.
    bool targetIsFolder;
};

std::unique_ptr<FileSizeLimit> targetTakenByAFolder(const QString& target)
{
    EXPECT_TRUE(QDir().mkdir(target));
    // No guard is needed, because the folder alone makes the write fail.
    return nullptr;
}

// An earlier export stands at the target, then the disk fills up.
std::unique_ptr<FileSizeLimit> fullDiskOverAnEarlierExport(const QString& target)
{
    QFile earlier(target);
    EXPECT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier export");
    earlier.close();
    // The limit is made only after the earlier export is written and closed, so that write runs
    // without it.
    auto full = std::make_unique<FileSizeLimit>(512);
    EXPECT_TRUE(full->IsActive());
    return full;
}

TEST_F(WriteFaults, AnExportThatCannotBeWrittenSaysWhyAndLeavesTheTargetAsItWas)
{
    const ExportFault faults[] = {
        {"the target is a folder", targetTakenByAFolder, true},
        {"the disk is full", fullDiskOverAnEarlierExport, false},
    };
    const struct {
        const char* extension;
        void (ExportCommands::*write)();
    } exports[] = {
        {".csv", &ExportCommands::WriteCsvTable},
        {".tlm", &ExportCommands::WriteTlmReport},
    };
    for (const ExportFault& fault : faults) {
        for (const auto& e : exports) {
            SCOPED_TRACE(std::string(fault.name) + ", " + e.extension);
            const QString target = f.folder.filePath(QStringLiteral("pass") + e.extension);
            {
                // The guard is destroyed at the end of this block, so the checks and clean-up
                // below run without the fault.
                const auto guard = fault.make(target);
                (f.window->Exports().*e.write)();
            }
            EXPECT_TRUE(saysWhyNot(status(), QStringLiteral("could not write"), target)) << status().toStdString();
            if (fault.targetIsFolder)
                EXPECT_TRUE(QFileInfo(target).isDir());
            else
                EXPECT_EQ(contents(target), QByteArray("earlier export"));
            // The target's own name stays, as the folder or the earlier file, and nothing else may
            // be added.
            QStringList expected{QStringLiteral("pass") + e.extension, "pass.kss"};
            expected.sort();
            EXPECT_EQ(folderEntries(), expected) << "nothing half-written stays behind";
            // One call removes the folder case and the next removes the file case, so the next
            // pairing starts with only pass.kss.
            QDir(target).removeRecursively();
            QFile::remove(target);
        }
    }
}

TEST_F(WriteFaults, ASnapshotOnAFullDiskSaysWhyAndShowsTheButtonsAgain)
{
    // The window is shown so the isVisible checks below can be true, since a child is visible only
    // when its window is.
    f.window->show();
    {
        FileSizeLimit full(512);
        ASSERT_TRUE(full.IsActive());
        f.window->Exports().SaveSnapshot();
    }
    EXPECT_TRUE(saysWhyNot(status(), QStringLiteral("could not save"), f.folder.filePath(QStringLiteral("pass.png"))))
        << status().toStdString();
    EXPECT_EQ(folderEntries(), QStringList{"pass.kss"});
    EXPECT_TRUE(f.child<QPushButton>("snapshotButton")->isVisible());
    EXPECT_TRUE(f.child<QCheckBox>("barsBox")->isVisible());

    // With room again the same button works.
    f.window->Exports().SaveSnapshot();
    // This retry runs after `full` has left scope.
    EXPECT_EQ(status(), f.folder.filePath(QStringLiteral("pass.png")) + QStringLiteral(" converted and saved"));
}

} // namespace
