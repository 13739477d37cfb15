/*
 * Imports small inputs through the window and then runs the CSV table, TLM report and snapshot
 * commands, checking the files they write, the names they choose and the status line. importPass
 * writes two KISS-framed beacons, each after a frame with its reception time, imports them and
 * sets inputPath for later checks. Output names follow the current path: pass.kss gives pass.csv
 * and pass.tlm, while a name that would replace a file of the imported batch gets a _decoded
 * suffix.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>

#include "export/OutputNames.h"
#include "sources/KissFormat.h"
#include "ui/ExportCommands.h"
#include "WindowFixture.h"
#include "support/Files.h"
#include "support/KissBeacons.h"

namespace {

// A quiet beacon (every telemetry byte 0) and a busy one, imported as a KISS log.
class ExportCommandsTest : public ::testing::Test {
protected:
    // An ASSERT here only returns from this helper, so a failed write leaves the calling test
    // running without records.
    void importPass(const QString& name = QStringLiteral("pass.kss"))
    {
        inputPath = f.folder.filePath(name);
        QFile file(inputPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each beacon follows a frame with its reception time, so the busy record is at
        // 19:39:39.123 and the quiet one at 19:40:09.500.
        file.write(KissFrame("\x09" "2022-01-26 19:39:39.123 UTC"));
        file.write(kissBeacon(makeBeacon({{30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10}, {36, 2},
                                          {37, 101}, {43, 0x21}, {54, 0x01}})));
        file.write(KissFrame("\x09" "2022-01-26 19:40:09.500 UTC"));
        file.write(kissBeacon(makeBeacon()));
        file.close();
        ASSERT_TRUE(f.importFiles({inputPath}, ImportFormat::Kiss));
    }

    QString status() const { return f.child<QLineEdit>("statusLine")->text(); }

    WindowFixture f;
    QString inputPath;
};

TEST_F(ExportCommandsTest, TheCsvTableHoldsTheStoredNumbers)
{
    importPass();
    f.window->Exports().WriteCsvTable();
    const QString path = f.folder.filePath(QStringLiteral("pass.csv"));
    EXPECT_EQ(status(), path + QStringLiteral(" has been written"));

    // The exact row the all-zero beacon is expected to give; fields 24 onward are all 0.
    QByteArray quiet = "2022-01-26 19:40:09.500 UTC;0;3;-1000;0;0;-15;-15;0;0;0;0;0;0;-15;195.2;195.2;";
    quiet += "0;0;0;0;0;0;-15;-15;";
    for (int k = 24; k < FIELD_COUNT; ++k)
        quiet += "0;";
    // Lines end in CRLF, so each piece keeps its '\r', and the final newline leaves an empty
    // fourth piece after the header and two records.
    const QList<QByteArray> lines = contents(path).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("time;Operation Mode;Battery Volt;"));
    EXPECT_TRUE(lines[1].startsWith("2022-01-26 19:39:39.123 UTC;2;8.05;-1000;0;0;-15;-15;1;0;0;0;0;1;"));
    EXPECT_TRUE(lines[1].endsWith(";0;0;0;0;0;1;\r"));
    EXPECT_EQ(lines[2], quiet + '\r');
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST_F(ExportCommandsTest, TheReportHoldsTheShownWords)
{
    importPass();
    f.window->Exports().WriteTlmReport();
    const QString path = f.folder.filePath(QStringLiteral("pass.tlm"));
    EXPECT_EQ(status(), path + QStringLiteral(" has been written"));
    const QList<QByteArray> lines = contents(path).split('\n');
    // 73 report lines plus the empty piece after the last newline; the lines checked come from the
    // busy first record.
    ASSERT_EQ(lines.size(), 74);
    EXPECT_EQ(lines[3], "OBC Time: OBC Time: 2022-07-08 19:03:44\r");
    EXPECT_EQ(lines[4], "RXC Time: RX Time: 2022-01-26 19:39:39.123 UTC\r");
    EXPECT_EQ(lines[6], "Operation Mode: NOMINAL \r");
    EXPECT_EQ(lines[7], "Battery Volt: 8.05 V\r");
    EXPECT_EQ(lines[8], "Battery Curr: -1000.00 mA\r");
    EXPECT_EQ(lines[13], "EPS RCB: ON \r");
    EXPECT_EQ(lines[14], "EPS LoRa: OFF \r");
    EXPECT_EQ(lines[72], "Error APS: ERROR \r");
}

TEST_F(ExportCommandsTest, WithNothingImported)
{
    f.window->Exports().WriteCsvTable();
    EXPECT_EQ(status(), QStringLiteral("no input file"));
    EXPECT_TRUE(f.window->Exports().CurrentPath().isEmpty());

    // The report falls back to vornak.tlm in the current folder; then the table has a name too.
    const QString previous = QDir::currentPath();
    // The current folder is moved so the fallback names land in the fixture's folder; it is
    // restored before any ASSERT so a failure cannot leave it changed.
    QDir::setCurrent(f.folder.path());
    f.window->Exports().WriteTlmReport();
    const QList<QByteArray> report = contents(QStringLiteral("vornak.tlm")).split('\n');
    f.window->Exports().WriteCsvTable();
    const QByteArray table = contents(QStringLiteral("vornak.csv"));
    QDir::setCurrent(previous);

    // The report made vornak.tlm the current path, which is why the table then gets vornak.csv.
    EXPECT_EQ(f.window->Exports().CurrentPath(), QStringLiteral("vornak.tlm"));
    ASSERT_EQ(report.size(), 74);
    EXPECT_EQ(report[3], "OBC Time: \r");
    EXPECT_EQ(report[6], "Operation Mode:  \r");
    EXPECT_EQ(report[7], "Battery Volt:  V\r");
    EXPECT_EQ(table.count('\n'), 1) << "the header only: no record has been decoded";
}

TEST_F(ExportCommandsTest, AnExportNeverReplacesTheImportedFile)
{
    const Beacon beacon = makeBeacon({{37, 100}});
    // The table's name would be export.csv, the imported file itself, so it becomes
    // export_decoded.csv with a header and one record.
    inputPath = f.folder.filePath(QStringLiteral("export.csv"));
    const QByteArray original = "2022-01-26 10:00:00|" + beaconHex(beacon) + "\n";
    QFile file(inputPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();
    ASSERT_TRUE(f.importFiles({inputPath}, ImportFormat::Satnogs));
    f.window->Exports().WriteCsvTable();

    EXPECT_EQ(contents(inputPath), original);
    EXPECT_EQ(contents(f.folder.filePath(QStringLiteral("export_decoded.csv"))).count('\n'), 2);
}

// pass.old.csv is imported last; its table would be named pass.csv, the batch's first file.
TEST_F(ExportCommandsTest, NoExportReplacesAnyFileOfTheBatch)
{
    const QByteArray first = "2022-01-26 19:39:39|" + beaconHex(makeBeacon({{37, 100}})) + "\r\n";
    const QString pass = f.writeFile(QStringLiteral("pass.csv"), first);
    const QString old = f.writeFile(QStringLiteral("pass.old.csv"), first);
    // Of the batch, pass.old.csv is the current path, but its table name would be pass.csv, so the
    // table is written as pass_decoded.csv.
    ASSERT_TRUE(f.importFiles({old, pass}, ImportFormat::Satnogs));
    ASSERT_EQ(f.window->Exports().CurrentPath(), old);

    f.window->Exports().WriteCsvTable();
    EXPECT_EQ(contents(pass), first);
    EXPECT_EQ(status(), f.folder.filePath(QStringLiteral("pass_decoded.csv")) + QStringLiteral(" has been written"));
}

TEST_F(ExportCommandsTest, TheSnapshotIsAnIndexedPngOfTheClientAreaWithoutTheButtons)
{
    importPass(QStringLiteral("my pass.kss"));
    f.window->show();
    QWidget* button = f.child<QPushButton>("snapshotButton");
    QWidget* barsBox = f.child<QCheckBox>("barsBox");
    // The snapshot hides the button and the box while it grabs, then shows them again.
    f.window->Exports().SaveSnapshot();

    const QString path = f.window->ImagePath() + QStringLiteral("my pass.png");
    EXPECT_EQ(status(), path + QStringLiteral(" converted and saved"));
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(barsBox->isVisible());
    // The imported file still begins with the KISS frame byte, so the snapshot did not write into
    // it.
    EXPECT_EQ(contents(inputPath).left(1), QByteArray("\xC0"));

    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(704, 791));
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_LE(picture.colorCount(), 256);

    const QImage withButtons = f.window->ClientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage saved = picture.convertToFormat(QImage::Format_RGB32);
    const QRect buttonArea = button->geometry();
    bool buttonDrawn = false;
    // Every pixel where the button sits is the background grey in the saved picture; the loop
    // stops after the first failing row so a failure prints one row of messages.
    for (int y = buttonArea.top(); y <= buttonArea.bottom(); ++y) {
        for (int x = buttonArea.left(); x <= buttonArea.right(); ++x) {
            EXPECT_EQ(QColor(saved.pixel(x, y)), QColor(240, 240, 240)) << x << "," << y;
            buttonDrawn |= QColor(withButtons.pixel(x, y)) != QColor(240, 240, 240);
        }
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(buttonDrawn) << "the button shows in a grab while it is visible";
    const QRect boxArea(barsBox->mapTo(f.window->ClientArea(), QPoint(0, 0)), barsBox->size());
    EXPECT_NE(saved.copy(boxArea), withButtons.copy(boxArea));
}

TEST_F(ExportCommandsTest, ASnapshotThatCannotBeSavedSaysWhy)
{
    WindowFixture missing("IMAGE_PATH=/nonexistent/pictures/\n");
    missing.window->show();
    missing.window->Exports().SaveSnapshot();
    // Only the first 49 characters are compared, as the rest is the system's reason; the button
    // and box are shown again after the failure.
    EXPECT_EQ(missing.child<QLineEdit>("statusLine")->text().left(49),
              QStringLiteral("could not save /nonexistent/pictures/vornak.png: "));
    EXPECT_TRUE(missing.child<QPushButton>("snapshotButton")->isVisible());
    EXPECT_TRUE(missing.child<QCheckBox>("barsBox")->isVisible());
}

} // namespace
