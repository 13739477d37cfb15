/*
 * Runs a real main window whose live client reads from a loopback KISS server and whose SiDS
 * address points at a local server object that records each request. start builds the fixture from
 * the KISS server's own conf.ini lines, ARCHIVE=NO and the sharing lines under test. receive then
 * pushes numbered beacons and waits until the store counts them. The tests check whether and what
 * is posted, the shareStateLabel, the status line, and whether the queue file appears in the
 * program folder.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "sharing/SidsStation.h"
#include "support/EventLoop.h"
#include "support/LoopbackKissServer.h"
#include "support/StandInSidsServer.h"
#include "ui/SettingsDialog.h"
#include "WindowFixture.h"

namespace {

// A window whose live client follows a loopback KISS server, with a stand-in SiDS server.
class SharingWindow : public ::testing::Test {
protected:
    QByteArray station() const
    {
        // The URL comes from the local server and is plain http, as the warning test shows. The
        // negative latitude and longitude exercise the southern and western hemisphere output.
        return "SIDS_URL=" + sids.Url().toEncoded() + "\nCALLSIGN=DL1ABC/P\nLATITUDE=-33.9\nLONGITUDE=-70.5\nNORAD_ID=99999\n";
    }

    void start(const QByteArray& sharing)
    {
        // Calling start again replaces the window with one built from the new lines. The second
        // half of APlainHttpAddressIsNamedAsSharingStarts relies on this.
        f = std::make_unique<WindowFixture>(kiss.ConfIni() + "ARCHIVE=NO\n" + sharing);
    }

    void receive(int n)
    {
        // Only the first beacon turns the live client on and waits for its connection; later calls
        // reuse it. An ASSERT here returns only from this helper.
        if (n == 1) {
            f->child<QCheckBox>("liveClientBox")->click();
            ASSERT_TRUE(kiss.Accept());
        }
        kiss.Send(kissBeacon(runBeacon(n)));
        // Records count from 1, so a count of n means beacon n has been stored.
        ASSERT_TRUE(runEventLoopUntil([&] { return f->window->Store().RecordCount() == n; }, PATIENCE_MS));
    }

    QLabel* shareState() const { return f->child<QLabel>("shareStateLabel"); }

    LoopbackKissServer kiss;
    StandInSidsServer sids;
    std::unique_ptr<WindowFixture> f;
};

TEST_F(SharingWindow, EveryLiveBeaconIsSharedWithItsReceptionTime)
{
    start("SHARE=YES\n" + station());
    ASSERT_TRUE(shareState()->isVisibleTo(f->window.get()));
    receive(1);
    // Sending is asynchronous, so the test waits for the counter text rather than reading it once.
    ASSERT_TRUE(runEventLoopUntil([&] { return shareState()->text() == QStringLiteral("shared 1, 0 waiting"); }, PATIENCE_MS))
        << shareState()->text().toStdString();
    ASSERT_EQ(sids.requests.size(), 1u);
    const QUrlQuery form = sids.requests.front().Form();
    EXPECT_EQ(form.queryItemValue(QStringLiteral("frame")).toLatin1(), beaconHex(runBeacon(1)));
    const QString rxTime = f->window->Store().Record(1).reception.text;  // "yyyy-MM-dd HH:mm:ss.zzz"
    // The stored reception text becomes ISO form: the space is replaced with T and a Z is
    // appended.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("timestamp"), QUrl::FullyDecoded),
              QString(rxTime).replace(u' ', u'T') + u'Z');
    // -33.9 is sent as an unsigned value with four decimals and a hemisphere letter, 33.9000S, and
    // -70.5 as 70.5000W.
    EXPECT_EQ(form.queryItemValue(QStringLiteral("latitude")), QStringLiteral("33.9000S"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("longitude")), QStringLiteral("70.5000W"));
    EXPECT_TRUE(QFile::exists(f->folder.filePath(QStringLiteral("vornak-sids-queue"))));
}

// The station's callsign and position leave the machine only when sharing is on.
TEST_F(SharingWindow, SharingOffSendsNothing)
{
    start(station());
    receive(1);
    EXPECT_FALSE(shareState()->isVisibleTo(f->window.get()));
    EXPECT_TRUE(sids.requests.empty());
    EXPECT_FALSE(QFile::exists(f->folder.filePath(QStringLiteral("vornak-sids-queue"))));
}

TEST_F(SharingWindow, SharingWithoutItsSettingsDoesNotStartAndSaysWhichIsMissing)
{
    // The status line names the missing key as the window starts, before any beacon arrives.
    start("SHARE=YES\nLATITUDE=52.5\nLONGITUDE=13.4\nNORAD_ID=99999\n");
    EXPECT_EQ(f->child<QLineEdit>("statusLine")->text(), QStringLiteral("Sharing does not start: CALLSIGN is missing"));
    EXPECT_FALSE(shareState()->isVisibleTo(f->window.get()));
    receive(1);
    EXPECT_TRUE(sids.requests.empty());
}

// A plain-http address sends the station's callsign and position in clear: the status
// line says so as sharing starts.
TEST_F(SharingWindow, APlainHttpAddressIsNamedAsSharingStarts)
{
    start("SHARE=YES\n" + station());
    EXPECT_EQ(f->status(), PlainHttpWarning(sids.Url()));
    EXPECT_FALSE(f->status().isEmpty());

    // A later SIDS_URL line wins over the one in station(). The https address on port 1 turns the
    // warning off, yet sharing still starts.
    start("SHARE=YES\n" + station() + "SIDS_URL=https://127.0.0.1:1/api/telemetry/\n");
    EXPECT_TRUE(shareState()->isVisibleTo(f->window.get()));
    EXPECT_EQ(f->status(), QString());
}

// Turned on in the settings dialog: refused without a callsign, then on at once.
TEST_F(SharingWindow, TheDialogTurnsSharingOn)
{
    // Only the callsign line is removed; the other sharing keys stay.
    start(station().replace("CALLSIGN=DL1ABC/P\n", ""));
    f->child<QAction>("settingsAction")->trigger();
    auto* dialog = f->child<SettingsDialog>("settingsDialog");
    dialog->findChild<QCheckBox*>(QStringLiteral("shareBox"))->setChecked(true);
    QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ok->click();
    EXPECT_TRUE(dialog->isVisible());
    // The first Ok is refused and names CALLSIGN. The second Ok, with a callsign, applies sharing
    // without a restart.
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("problemLabel"))->text().contains(QStringLiteral("CALLSIGN")));

    dialog->findChild<QLineEdit*>(QStringLiteral("callsignEdit"))->setText(QStringLiteral("DL1ABC"));
    ok->click();
    EXPECT_TRUE(shareState()->isVisibleTo(f->window.get()));
    receive(1);
    ASSERT_TRUE(runEventLoopUntil([&] { return !sids.requests.empty(); }, PATIENCE_MS));
    // The callsign typed in the dialog is sent as the form's source field.
    EXPECT_EQ(sids.requests.front().Form().queryItemValue(QStringLiteral("source")), QStringLiteral("DL1ABC"));
}

} // namespace
