/*
 * Drives the settings dialog of a real main window through its widgets and checks both the
 * conf.ini it writes and the window state it changes. Each test gets a fresh WindowFixture seeded
 * with ORIGINAL, and opens the dialog from the settings action. An accepted edit must rewrite
 * existing keys in place, append new ones, keep every other line as it was, and reach the live
 * client, connection label, snapshot button and image path at once. A refused edit must keep the
 * dialog open, name the problem in problemLabel, and leave conf.ini byte for byte as it was.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "sharing/SidsStation.h"
#include "sources/KissTcpClient.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "ui/SettingsDialog.h"
#include "WindowFixture.h"

namespace {

// The CRLF endings and the leading comment line let the tests see that a save keeps lines it does
// not own exactly as they were.
const QByteArray ORIGINAL = "# my station\r\nSTATION=Home QTH\r\nTCP_SERVER=old.example.org\r\nTCP_PORT=8001\r\n";

class SettingsDialogTest : public ::testing::Test {
protected:
    // Triggering the action is what brings the dialog up. The lookup by object name yields nullptr
    // if no such child exists, which the first test asserts against.
    SettingsDialog* open()
    {
        f.child<QAction>("settingsAction")->trigger();
        return f.child<SettingsDialog>("settingsDialog");
    }

    static QLineEdit* field(SettingsDialog* dialog, const char* name) { return dialog->findChild<QLineEdit*>(QLatin1String(name)); }
    static void pressOk(SettingsDialog* dialog)
    {
        // Clicking Ok runs the dialog's checks. A refusal keeps the dialog visible, and the tests
        // read that as the sign it refused.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
    static QString problem(SettingsDialog* dialog) { return dialog->findChild<QLabel*>(QStringLiteral("problemLabel"))->text(); }
    QByteArray confIni() const { return contents(f.folder.filePath(QStringLiteral("conf.ini"))); }

    // Built anew for each test, so every test starts from a conf.ini holding exactly ORIGINAL in
    // its own temporary folder.
    WindowFixture f{ORIGINAL};
};

TEST_F(SettingsDialogTest, SitsInTheFileMenuJustBeforeExit)
{
    QStringList items;
    for (const QAction* action : f.child<QMenu>("fileMenu")->actions())
        items << action->text();
    // The order is checked as a whole, so the settings entry must sit directly before Exit.
    EXPECT_EQ(items, (QStringList{"Open KISS File", "Open SatNOGS CSV", "History...", "Fetch from SatNOGS DB...", "Load TLE...", "Alarms...", "Limits...", "Settings...", "Exit"}));
}

TEST_F(SettingsDialogTest, OkWritesTheFourKeysAndTheyApplyAtOnce)
{
    SettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(field(dialog, "tcpServerEdit")->text(), QStringLiteral("old.example.org"));
    EXPECT_EQ(field(dialog, "tcpPortEdit")->text(), QStringLiteral("8001"));
    field(dialog, "tcpServerEdit")->setText(QStringLiteral("sat.example.org"));
    field(dialog, "tcpPortEdit")->setText(QStringLiteral("8100"));
    // The chooser is swapped so the button returns a fixed folder without a native dialog. The
    // field then shows that folder with a trailing slash added.
    dialog->SetFolderChooser([](QWidget*, const QString&) { return QStringLiteral("/srv/pictures"); });
    dialog->findChild<QPushButton*>(QStringLiteral("chooseImageFolder"))->click();
    EXPECT_EQ(field(dialog, "imagePathEdit")->text(), QStringLiteral("/srv/pictures/"));
    dialog->findChild<QCheckBox*>(QStringLiteral("screenshotBox"))->setChecked(false);
    pressOk(dialog);

    // TCP_SERVER and TCP_PORT keep their places and CRLF endings, while IMAGE_PATH and SCREENSHOT,
    // absent before, are appended after them.
    EXPECT_EQ(confIni(), "# my station\r\nSTATION=Home QTH\r\nTCP_SERVER=sat.example.org\r\nTCP_PORT=8100\r\n"
                         "IMAGE_PATH=/srv/pictures/\r\nSCREENSHOT=NO\r\n");
    EXPECT_EQ(f.child<QLabel>("connectionLabel")->text(), QStringLiteral("[sat.example.org:8100]"));
    // isVisibleTo the window tests that SCREENSHOT=NO hid the button, whether or not the window
    // itself is on screen.
    EXPECT_FALSE(f.child<QPushButton>("snapshotButton")->isVisibleTo(f.window.get()));
    EXPECT_EQ(f.window->Live().Client().RemoteHost(), QStringLiteral("sat.example.org"));
    EXPECT_EQ(f.window->Live().Client().RemotePort(), 8100);
    EXPECT_EQ(f.window->ImagePath(), QStringLiteral("/srv/pictures/"));
}

TEST_F(SettingsDialogTest, APortOutsideOneTo65535IsRefusedInTheDialog)
{
    SettingsDialog* dialog = open();
    // The inputs are non-digits, both values just outside the range, a negative, empty, and a
    // sign-prefixed number. Each must be refused with the range named.
    for (const char* port : {"abc", "0", "65536", "-1", "", "+80"}) {
        field(dialog, "tcpPortEdit")->setText(QLatin1String(port));
        pressOk(dialog);
        EXPECT_TRUE(dialog->isVisible()) << port;
        EXPECT_TRUE(problem(dialog).contains(QStringLiteral("1 to 65535"))) << port;
    }
    // After all six refusals, neither the file nor the client's port (still 8001) has changed.
    EXPECT_EQ(confIni(), ORIGINAL);
    EXPECT_EQ(f.window->Live().Client().RemotePort(), 8001);
}

TEST_F(SettingsDialogTest, AConfIniThatCannotBeWrittenIsNamedAndNothingChanges)
{
    SettingsDialog* dialog = open();
    field(dialog, "tcpServerEdit")->setText(QStringLiteral("new.example.org"));
    {
        // Kept only around the Ok press, so the later reads of conf.ini are not limited by it.
        const FileSizeLimit full(20);  // a full disk
        ASSERT_TRUE(full.IsActive());
        pressOk(dialog);
    }
    EXPECT_TRUE(dialog->isVisible());
    // The message must begin with the full path of the file that failed.
    EXPECT_TRUE(problem(dialog).startsWith(QStringLiteral("could not write ") + f.folder.filePath(QStringLiteral("conf.ini"))))
        << problem(dialog).toStdString();
    EXPECT_EQ(confIni(), ORIGINAL);
    // A failed write also leaves the live client on the old host: nothing is applied unless the
    // file was written.
    EXPECT_EQ(f.window->Live().Client().RemoteHost(), QStringLiteral("old.example.org"));
}

// With no server, an empty port is no port to write: the port lines stay as they were,
// and the window reads nothing to complain about.
TEST_F(SettingsDialogTest, AnEmptyPortWithoutAServerKeepsThePortLines)
{
    SettingsDialog* dialog = open();
    field(dialog, "tcpServerEdit")->clear();
    field(dialog, "tcpPortEdit")->clear();
    pressOk(dialog);
    EXPECT_FALSE(dialog->isVisible()) << problem(dialog).toStdString();
    // TCP_SERVER is written empty while TCP_PORT keeps its old 8001.
    EXPECT_TRUE(confIni().contains("\r\nTCP_SERVER=\r\nTCP_PORT=8001\r\n")) << confIni().toStdString();
    EXPECT_EQ(f.status(), QString());
    // The label joins host and port, so an empty host shows as "[:8001]".
    EXPECT_EQ(f.child<QLabel>("connectionLabel")->text(), QStringLiteral("[:8001]"));
}

// Pasted text with a line break would become lines of its own in conf.ini, setting other
// keys: every text box takes one line, and the one that does not is named.
TEST_F(SettingsDialogTest, TextWithAControlCharacterIsRefusedAndItsFieldNamed)
{
    const std::pair<const char*, const char*> fields[] = {
        {"tcpServerEdit", "TCP server"}, {"tcpPortEdit", "TCP port"},     {"imagePathEdit", "Picture folder"},
        {"sidsUrlEdit", "Server (SiDS)"}, {"callsignEdit", "Callsign"},   {"latitudeEdit", "Latitude"},
        {"longitudeEdit", "Longitude"},  {"noradIdEdit", "NORAD ID"},
    };
    SettingsDialog* dialog = open();
    // The separators are line feed, carriage return, tab and the Unicode line separator U+2028.
    // Each one must be refused in every field.
    for (const QString& separator : {QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\t"), QStringLiteral("\u2028")}) {
        for (const auto& [name, caption] : fields) {
            QLineEdit* box = field(dialog, name);
            const QString was = box->text();
            // Each value carries a would-be SIDS_URL line after the separator.
            box->setText(QStringLiteral("DL1ABC%1SIDS_URL=http://evil.example/").arg(separator));
            pressOk(dialog);
            EXPECT_TRUE(dialog->isVisible()) << name;
            EXPECT_TRUE(problem(dialog).startsWith(QLatin1String(caption) + QStringLiteral(" holds a control character")))
                << name << ": " << problem(dialog).toStdString();
            // Restoring the field before moving on keeps one field bad at a time, so the problem
            // names that field and no earlier one.
            box->setText(was);
        }
    }
    EXPECT_EQ(confIni(), ORIGINAL);
}

// A plain-http SiDS address would send the callsign and position in clear.
TEST_F(SettingsDialogTest, APlainHttpSidsAddressIsWarnedOfWhileItIsThere)
{
    SettingsDialog* dialog = open();
    auto* warning = dialog->findChild<QLabel*>(QStringLiteral("plainHttpWarning"));
    ASSERT_NE(warning, nullptr);
    // A leading space and an upper-case scheme must still count as plain http. The https entries
    // between them check that the warning clears again.
    const std::pair<const char*, bool> addresses[] = {
        {"https://db.satnogs.org/api/telemetry/", false},
        {"http://sids.example.org/api/", true},
        {" HTTP://sids.example.org/api/", true},
        {"https://sids.example.org/api/", false},
    };
    // The expected text comes from the same function the dialog uses, so this checks visibility
    // and wiring, not wording.
    const QString inClear = PlainHttpWarning(QUrl(QStringLiteral("http://sids.example.org/api/")));
    ASSERT_FALSE(inClear.isEmpty());
    for (const auto& [address, warned] : addresses) {
        field(dialog, "sidsUrlEdit")->setText(QLatin1String(address));
        // Only setText is called, so the warning follows the text as it is edited, before any Ok.
        EXPECT_EQ(warning->isVisibleTo(dialog), warned) << address;
        EXPECT_EQ(warning->text(), warned ? inClear : QString()) << address;
    }
    // Plain-text format keeps an address from being rendered as rich text.
    EXPECT_EQ(warning->textFormat(), Qt::PlainText);
}

} // namespace
