/*
 * Checks SaveWhole, which writes a whole file from bytes and returns an ExportResult whose written
 * flag and StatusText report success or the reason for failure, and TlmReportText, which lays out
 * a telemetry view as lines of text. The save cases are: replacing an existing file, the
 * owner-only flag (the third argument, true), a folder that does not exist, and a write cut short
 * by a FileSizeLimit, after which the earlier file must still hold its old bytes. The report case
 * pins the head, the two time lines and one line per field.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "export/SavedFile.h"
#include "export/TlmReport.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

namespace {

TEST(SavedFile, WritesAndReplacesWholeFiles)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pass.csv"));
    // The first save creates the file. The second must replace it whole rather than append, so
    // only "second" is left.
    EXPECT_TRUE(SaveWhole(path, "first").written);
    const ExportResult second = SaveWhole(path, "second");
    EXPECT_TRUE(second.written);
    EXPECT_EQ(contents(path), QByteArray("second"));
    EXPECT_EQ(second.StatusText(), path + QStringLiteral(" has been written"));
}

// A file that holds a secret is its owner's alone, new or replacing one others could read.
TEST(SavedFile, AnOwnerOnlyFileIsReadableByItsOwnerAlone)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("conf.ini"));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(SaveWhole(path, "TCP_PORT=8100\n").written);
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(SaveWhole(path, "SATNOGS_TOKEN=x\n", true).written);
    // ReadUser and WriteUser describe the user running the test rather than the file's mode, so
    // they are masked out. What remains must be exactly owner read and write: the group and other
    // read bits set above are gone.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
    EXPECT_EQ(contents(path), QByteArray("SATNOGS_TOKEN=x\n"));

    // A file that did not exist before must also come out owner-only, not just one that replaced
    // another.
    const QString fresh = folder.filePath(QStringLiteral("new.ini"));
    ASSERT_TRUE(SaveWhole(fresh, "SATNOGS_TOKEN=x\n", true).written);
    EXPECT_EQ(QFile::permissions(fresh) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
}

TEST(SavedFile, AMissingFolderIsReportedAndNothingIsWritten)
{
    // The parent folders are missing, so nothing is written. The status starts with the path, and
    // a reason follows the colon.
    const ExportResult result = SaveWhole(QStringLiteral("/nonexistent/folder/pass.csv"), "x");
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.StatusText().startsWith(QStringLiteral("could not write /nonexistent/folder/pass.csv: ")));
}

// A full disk: the file-size limit stops the write part way; the earlier file stays.
TEST(SavedFile, AFailedWriteLeavesTheEarlierFileIntact)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pass.csv"));
    ASSERT_TRUE(SaveWhole(path, "earlier table").written);

    ExportResult result;
    {
        const FileSizeLimit fullDisk(1024);
        // The limit is checked as active so the test fails, rather than passes with nothing
        // proved, where a limit cannot be set. The block confines it to this one 64 KiB save.
        ASSERT_TRUE(fullDisk.IsActive());
        result = SaveWhole(path, QByteArray(64 * 1024, 'x'));
    }

    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.StatusText().startsWith(QStringLiteral("could not write ")));
    // Neither empty nor cut to the first kilobyte of x: the earlier bytes survive the failed save.
    EXPECT_EQ(contents(path), QByteArray("earlier table"));
}

TEST(TlmReport, HasTheHeadTheTimesAndOneLinePerField)
{
    TlmReportView view;
    view.obcTimeLabel = QStringLiteral("OBC Time: 2022-07-08 19:03:44");
    view.rxTimeLabel = QStringLiteral("RX Time: 2022-01-26 19:39:39.123 UTC");
    view.values[0] = QStringLiteral("NOMINAL");
    view.values[1] = QStringLiteral("8.05");
    // Splitting on \n leaves a \r at the end of each line, and an empty last piece because the
    // text ends in a newline: 73 lines in all.
    const QList<QByteArray> lines = TlmReportText(view).split('\n');
    ASSERT_EQ(lines.size(), 74);
    EXPECT_TRUE(lines.back().isEmpty());
    EXPECT_EQ(lines[0], "VORNAK Telemetry Decoder\r");
    EXPECT_EQ(lines[1], QByteArray(52, '=') + '\r');
    EXPECT_EQ(lines[2], "\r");
    // The label follows a fixed prefix as given, so a label that already names its time shows the
    // name twice.
    EXPECT_EQ(lines[3], "OBC Time: OBC Time: 2022-07-08 19:03:44\r");
    EXPECT_EQ(lines[4], "RXC Time: RX Time: 2022-01-26 19:39:39.123 UTC\r");
    EXPECT_EQ(lines[5], "\r");
    // A field line is name, colon, value, a space and the unit. A field without a unit, such as
    // the mode, keeps the trailing space.
    EXPECT_EQ(lines[6], "Operation Mode: NOMINAL \r");
    EXPECT_EQ(lines[7], "Battery Volt: 8.05 V\r");
    // An unset value prints empty, which leaves two spaces before the line end.
    EXPECT_EQ(lines[72], "Error APS:  \r");
}

} // namespace
