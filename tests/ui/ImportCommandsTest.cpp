/*
 * Exercises the main window's import menu commands and its live TCP client through a
 * WindowFixture. Input files are written to the fixture folder, a file chooser set with
 * SetFileChooser returns them or nothing, and each menu QAction is triggered and waited on until
 * its import ends. The checks cover the order of records, the current path that exports build on,
 * what the record view still shows after an import, the store's 1000-record cap, and the live
 * client's connection state and log file.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "sources/KissFormat.h"
#include "ui/ExportCommands.h"
#include "ui/RecordScrollBar.h"
#include "ui/RecordView.h"
#include "WindowFixture.h"
#include "support/EventLoop.h"
#include "support/KissBeacons.h"

namespace {

QByteArray kissLog(std::initializer_list<int> batteryBytes, const char* stamp)
{
    // The log starts with a frame holding byte 0x09 and the time text. Every beacon that follows
    // shares that time.
    QByteArray log = KissFrame(QByteArray("\x09") + stamp);
    for (const int b : batteryBytes) {
        const Beacon beacon = makeBeacon({{37, static_cast<std::uint8_t>(b)}, {36, 2}});
        // Each beacon sets byte 37 from batteryBytes and byte 36 to 2, then goes into the log as a
        // KISS frame.
        log += kissBeacon(beacon);
    }
    return log;
}

class ImportCommands : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes) const { return f.writeFile(name, bytes); }

    void choose(std::optional<QStringList> files)
    {
        // The lambda copies files and ignores the format. It gives the same answer to every later
        // dialog until it is replaced; nullopt acts as a cancelled dialog.
        f.window->SetFileChooser([files](ImportFormat) { return files; });
    }

    // A menu command, waited for to the end of its import.
    bool trigger(const char* action) const
    {
        // Dereferences without a check, so the action name must exist in the window.
        f.child<QAction>(QLatin1String(action))->trigger();
        // The trigger only starts the import; waitForImport runs it to its end and reports whether
        // it got there.
        return f.waitForImport();
    }

    QStringList rxTimes() const { return f.rxTimes(); }
    int recordCount() const { return f.window->Store().RecordCount(); }
    // The path of the last imported file, which export commands name their outputs after.
    const QString& currentPath() const { return f.window->Exports().CurrentPath(); }

    WindowFixture f;
};

TEST_F(ImportCommands, ImportsTheChosenFilesInAlphabeticalOrder)
{
    const QString b = writeFile("b.kss", kissLog({100, 101}, "2022-01-26 10:00:00.000 UTC"));
    const QString a = writeFile("A.kss", kissLog({102}, "2022-01-25 09:00:00.000 UTC"));
    // The files are given out of order. A.kss has to come first because the batch sorts by name.
    choose(QStringList{b, a});
    ASSERT_TRUE(trigger("openKissFileAction"));

    // A's single record comes first, then b's two, which share one time.
    EXPECT_EQ(rxTimes(), (QStringList{"2022-01-25 09:00:00.000 UTC", "2022-01-26 10:00:00.000 UTC",
                                      "2022-01-26 10:00:00.000 UTC"}));
    // The current path is the last file of the batch in sorted order, b.
    EXPECT_EQ(currentPath(), b);
    EXPECT_EQ(f.child<QLineEdit>("statusLine")->text(), b);
    // After an import, field 0 is selected and record 1 of 3 is on show.
    EXPECT_TRUE(f.child<QRadioButton>("fieldSelector0")->isChecked());
    EXPECT_EQ(f.child<QLineEdit>("fieldValue0")->text(), QStringLiteral("NOMINAL"));
    EXPECT_EQ(f.child<QLineEdit>("positionBox")->text(), QStringLiteral("#1 / 3"));
}

TEST_F(ImportCommands, CancellingFirstImportsNothingAndEmptiesTheView)
{
    f.decode(makeBeacon({{36, 1}}));
    f.window->View().ShowRecord(1);
    // Cancelling with no earlier choice clears the store and the view instead of keeping the
    // decoded record.
    choose(std::nullopt);
    ASSERT_TRUE(trigger("openKissFileAction"));
    EXPECT_EQ(recordCount(), 0);
    EXPECT_TRUE(f.child<QLineEdit>("fieldValue0")->text().isEmpty());
    EXPECT_TRUE(currentPath().isEmpty());
}

TEST_F(ImportCommands, CancellingImportsTheLastChoiceAgainWithThisCommandsReader)
{
    const QString log = writeFile("pass.kss", kissLog({100, 101}, "2022-01-26 10:00:00.000 UTC"));
    choose(QStringList{log});
    ASSERT_TRUE(trigger("openKissFileAction"));
    ASSERT_EQ(recordCount(), 2);

    choose(std::nullopt);
    // Cancelling imports the last choice again, replacing the store, so the count stays at 2
    // instead of growing.
    ASSERT_TRUE(trigger("openKissFileAction"));
    EXPECT_EQ(recordCount(), 2);

    // The same file through the SatNOGS reader decodes nothing, yet the current path still names
    // it.
    ASSERT_TRUE(trigger("openSatnogsCsvAction"));  // the KISS log read as SatNOGS text
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(currentPath(), log);
}

TEST_F(ImportCommands, SatnogsExportsImportNewestLast)
{
    const Beacon early = makeBeacon({{37, 100}});
    const Beacon late = makeBeacon({{37, 120}});
    // The export lists the newest line first, as time, a bar, then beacon hex, each line ending in
    // CRLF.
    const QByteArray csv = "2022-01-26 10:00:30|" + beaconHex(late) + "\r\n2022-01-26 10:00:00|"
                           + beaconHex(early) + "\r\n";
    choose(QStringList{writeFile("export.csv", csv)});
    ASSERT_TRUE(trigger("openSatnogsCsvAction"));
    // Import reverses the lines so records run oldest first.
    EXPECT_EQ(rxTimes(), (QStringList{"2022-01-26 10:00:00", "2022-01-26 10:00:30"}));
}

// With no records there is nothing of an earlier record on show, and no report of it.
TEST_F(ImportCommands, AnImportThatDecodesNothingLeavesNothingOfTheEarlierRecordOnShow)
{
    const QString log = writeFile("pass.kss", kissLog({100, 101}, "2022-01-26 10:00:00.000 UTC"));
    choose(QStringList{log});
    ASSERT_TRUE(trigger("openKissFileAction"));
    ASSERT_EQ(f.child<QLabel>("frameAddressLabel")->text(), QStringLiteral("VORNAK-1->CQ"));

    // An empty file gives no records at all.
    const QString empty = writeFile("empty.kss", {});
    choose(QStringList{empty});
    ASSERT_TRUE(trigger("openKissFileAction"));
    EXPECT_EQ(f.child<QLineEdit>("positionBox")->text(), QStringLiteral("#1 / 0"));
    // The earlier record's times and frame address must not linger on screen.
    for (const char* name : {"obcTimeLabel", "rxTimeLabel", "frameAddressLabel"})
        EXPECT_EQ(f.child<QLabel>(QLatin1String(name))->text(), QString()) << name;
    for (int k = 0; k < FIELD_COUNT; ++k)
        EXPECT_EQ(f.child<QLineEdit>(QStringLiteral("fieldValue%1").arg(k))->text(), QString()) << k;

    f.child<QRadioButton>("fieldSelector1")->click();  // a selection with no records shows none
    EXPECT_EQ(f.child<QLineEdit>("fieldValue1")->text(), QString());
    // The report is named after the current path, empty.kss, and so is written as empty.tlm beside
    // it.
    f.window->Exports().WriteTlmReport();
    QFile report(f.folder.filePath(QStringLiteral("empty.tlm")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // With no record, the value between the caption and the unit is blank, which leaves two
    // spaces.
    EXPECT_TRUE(report.readAll().contains("Battery Volt:  V\r\n"));
}

TEST_F(ImportCommands, AFullStoreKeepsTheNewestAndSaysSo)
{
    QByteArray log = KissFrame("\x09" "2022-01-26 10:00:00.000 UTC");
    // 1005 beacons, five more than the store keeps.
    for (int i = 0; i < 1005; ++i) {
        const Beacon beacon = makeBeacon({{37, static_cast<std::uint8_t>(i % 256)}});
        log += kissBeacon(beacon);
    }
    choose(QStringList{writeFile("long.kss", log)});
    ASSERT_TRUE(trigger("openKissFileAction"));
    const TlmStore& store = f.window->Store();
    // The oldest five are dropped, so record 1 is beacon 5 with byte 37 equal to 5.
    EXPECT_EQ(store.RecordCount(), 1000);
    EXPECT_EQ(f.window->Texts().Text(1, store.Record(1)), QStringLiteral("3.25"));  // beacon 5: byte 5
    EXPECT_EQ(f.child<RecordScrollBar>("recordScrollBar")->Max(), 1000);
    // The status line tells that only the newest 1000 were kept.
    EXPECT_TRUE(f.child<QLineEdit>("statusLine")->text().contains(QStringLiteral("newest 1000")));
}

TEST_F(ImportCommands, TickingTcpClientReceivesLiveFrames)
{
    QTcpServer server;
    // Listens on loopback with a port chosen by the system; the window's config is built from that
    // port.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    WindowFixture live(QStringLiteral("TCP_SERVER=127.0.0.1\r\nTCP_PORT=%1\r\n").arg(server.serverPort()).toLatin1());
    live.decode(makeBeacon());
    QCheckBox* box = live.child<QCheckBox>("liveClientBox");
    // Ticking the box clears the record decoded before it and starts connecting.
    box->click();
    EXPECT_EQ(live.window->Store().RecordCount(), 0);
    ASSERT_TRUE(server.waitForNewConnection(PATIENCE_MS));
    QTcpSocket* peer = server.nextPendingConnection();
    const Beacon beacon = makeBeacon({{37, 100}});
    // One beacon sent by the server must come in as one live record.
    peer->write(kissBeacon(beacon));
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.window->Store().RecordCount() == 1; }, PATIENCE_MS));
    EXPECT_EQ(live.child<QLabel>("frameAddressLabel")->text(), QStringLiteral("VORNAK-1->CQ"));
    EXPECT_TRUE(live.child<QLineEdit>("statusLine")->text().contains(QStringLiteral("bytes has been added to ")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return live.child<QLabel>("connectionLabel")->text() == "Connected"; }, PATIENCE_MS));
    // Live bytes are also logged to a single file named with the _vornak.kss ending in the fixture
    // folder.
    EXPECT_EQ(QDir(live.folder.path()).entryList({"*_vornak.kss"}).size(), 1);

    // Unticking closes the connection at once but keeps the records received so far.
    box->click();
    EXPECT_EQ(live.child<QLabel>("connectionLabel")->text(), QStringLiteral("Closed"));
    EXPECT_EQ(live.window->Store().RecordCount(), 1);
}

// Ticking empties the store; the record of the import goes from view with it.
TEST_F(ImportCommands, TickingTcpClientLeavesNothingOfTheImportOnShow)
{
    choose(QStringList{writeFile("pass.kss", kissLog({100}, "2022-01-26 10:00:00.000 UTC"))});
    ASSERT_TRUE(trigger("openKissFileAction"));
    ASSERT_FALSE(f.child<QLabel>("rxTimeLabel")->text().isEmpty());

    f.child<QCheckBox>("liveClientBox")->click();  // no server set: nothing connects
    for (const char* name : {"obcTimeLabel", "rxTimeLabel", "frameAddressLabel"})
        EXPECT_EQ(f.child<QLabel>(QLatin1String(name))->text(), QString()) << name;
    EXPECT_EQ(f.child<QLineEdit>("fieldValue1")->text(), QString());
    // Moving the scroll bar and asking for its record must not bring back the import that ticking
    // cleared.
    f.child<RecordScrollBar>("recordScrollBar")->setValue(1);
    f.window->View().ShowRecordAtScrollBar();
    EXPECT_EQ(f.child<QLineEdit>("fieldValue1")->text(), QString()) << "the store holds no record to show";
}

// With a server set and an invalid port, the port is named as the problem.
TEST(LiveSettings, TickingWithAnInvalidPortNamesThePort)
{
    // A server name is set, so only the port can be blamed.
    WindowFixture f("TCP_SERVER=localhost\r\nTCP_PORT=abc\r\n");
    f.child<QCheckBox>("liveClientBox")->click();
    const QString status = f.child<QLineEdit>("statusLine")->text();
    EXPECT_TRUE(status.contains(QStringLiteral("TCP_PORT"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("TCP_SERVER"))) << status.toStdString();
}

} // namespace
