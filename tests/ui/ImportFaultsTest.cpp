/*
 * Checks two edge cases of file import in the main window. One is files that disappear or are
 * empty by the time the batch reaches them. The other is an input name with blanks and letters
 * beyond ASCII, whose CSV, TLM and PNG outputs must be named alike beside it. runKissLog,
 * runSatnogsExport and runObcTime give a log and the expected OBC times for a numbered range of
 * beacons, so a test can tell which file's records reached the store.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>

#include "support/RunBeacons.h"
#include "ui/ExportCommands.h"
#include "WindowFixture.h"

namespace {

class ImportFaults : public ::testing::Test {
protected:
    WindowFixture f;
};

// Chosen in the dialog, then gone or empty by the time the batch reaches them.
TEST_F(ImportFaults, AFileRemovedOrEmptyIsPassedOverAndTheBatchGoesOn)
{
    const struct {
        ImportFormat format;
        const char* extension;
        // Builds the file's contents for a range of beacon numbers, so each file's records can be
        // told apart by their OBC times.
        QByteArray (*contents)(int, int);
    } cases[] = {
        {ImportFormat::Kiss, ".kss", runKissLog},
        {ImportFormat::Satnogs, ".csv", runSatnogsExport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        // The leading digits fix the batch's sorted order as gone, empty, then good, whatever
        // order the chooser returns them in.
        const QString gone = f.writeFile(QStringLiteral("1 gone") + c.extension, c.contents(1, 3));
        const QString empty = f.writeFile(QStringLiteral("2 empty") + c.extension, {});
        const QString good = f.writeFile(QStringLiteral("3 good") + c.extension, c.contents(4, 5));
        // The chooser deletes gone while answering, so that file is chosen but missing by the time
        // it is read.
        f.window->SetFileChooser([&](ImportFormat) {
            QFile::remove(gone);
            return std::optional<QStringList>(QStringList{good, gone, empty});
        });
        f.window->RunImportBatch(c.format);
        ASSERT_TRUE(f.waitForImport());

        // Only good's beacons 4 and 5 reach the store.
        EXPECT_EQ(f.obcTimes(), (QStringList{runObcTime(4), runObcTime(5)}));
        // The current path is the one file that imported.
        EXPECT_EQ(f.window->Exports().CurrentPath(), good);
        // The status reports the removed file by name, followed by the reason.
        EXPECT_TRUE(f.status().startsWith(QStringLiteral("could not read ") + gone + QStringLiteral(": ")))
            << f.status().toStdString();
    }
}

// Blanks and letters beyond ASCII in the imported file's name reach every output's name.
TEST_F(ImportFaults, ANameWithBlanksAndUmlautsNamesEveryOutputBesideIt)
{
    const QString input = f.writeFile(QStringLiteral("Pass über Köln 1.kss"), runKissLog(1, 2));
    f.window->show();
    ASSERT_TRUE(f.importFiles({input}, ImportFormat::Kiss));
    ASSERT_EQ(f.obcTimes(), (QStringList{runObcTime(1), runObcTime(2)}));

    const QString base = f.folder.filePath(QStringLiteral("Pass über Köln 1"));
    ExportCommands& exports = f.window->Exports();
    // Each export names its output after the current path and reports it on the status line.
    exports.WriteCsvTable();
    EXPECT_EQ(f.status(), base + QStringLiteral(".csv has been written"));
    exports.WriteTlmReport();
    EXPECT_EQ(f.status(), base + QStringLiteral(".tlm has been written"));
    exports.SaveSnapshot();
    EXPECT_EQ(f.status(), base + QStringLiteral(".png converted and saved"));

    // Sorted by name, so the list shows all four files with the same base name.
    EXPECT_EQ(QDir(f.folder.path()).entryList({QStringLiteral("Pass*")}, QDir::Files, QDir::Name),
              (QStringList{"Pass über Köln 1.csv", "Pass über Köln 1.kss", "Pass über Köln 1.png",
                           "Pass über Köln 1.tlm"}));
    // On disk the names are UTF-8, as every other program here reads them.
    const std::string folder = f.folder.path().toStdString();
    for (const char* extension : {".csv", ".tlm", ".png"})
        EXPECT_TRUE(std::filesystem::exists(folder + "/Pass \xC3\xBC" "ber K\xC3\xB6" "ln 1" + extension)) << extension;

    QFile table(base + QStringLiteral(".csv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // The table's line count for the two imported records.
    EXPECT_EQ(table.readAll().count('\n'), 3);
    QFile report(base + QStringLiteral(".tlm"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The report's fixed line count for the same two records.
    EXPECT_EQ(report.readAll().count('\n'), 73);
    // The snapshot must decode as an image, not just exist.
    EXPECT_FALSE(QImageReader(base + QStringLiteral(".png")).read().isNull());
}

} // namespace
