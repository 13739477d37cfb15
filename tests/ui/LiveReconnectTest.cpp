/*
 * Runs the main window's live client against a loopback KISS server, with the reconnect waits
 * timed by a ManualClock that moves only when a test calls Advance. start builds a WindowFixture
 * from a conf.ini. tick toggles the live client box, and label and lamp read the connection label
 * and lamp. showsWait spins the event loop until the label shows a countdown. DeadPeerWindow puts
 * the server in a private network whose link can be cut, so the peer vanishes without a reset.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "sources/KissFileImport.h"
#include "sources/KissTcpClient.h"
#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/LoopbackKissServer.h"
#include "support/ManualClock.h"
#include "support/PrivateNetwork.h"
#include "support/RecordingSink.h"
#include "support/RunBeacons.h"
#include "ui/SettingsDialog.h"
#include "ui/StateLamp.h"
#include "WindowFixture.h"

namespace {

// The lamp's fill while a reconnect wait runs.
const QColor YELLOW(255, 255, 0);

// A window whose live client follows a KISS server, its waits on a clock the test moves.
class LiveReconnect : public ::testing::Test {
protected:
    void start(const QByteArray& confIni)
    {
        // The window gets this test's clock. clock is declared before f, so it is destroyed after
        // the window that uses it.
        f = std::make_unique<WindowFixture>(confIni, pointLocale(), clock);
    }
    void tick() const { f->child<QCheckBox>("liveClientBox")->click(); }
    QString label() const { return f->child<QLabel>("connectionLabel")->text(); }
    QColor lamp() const { return f->child<StateLamp>("connectionLight")->FillColor(); }
    const TlmStore& store() const { return f->window->Store(); }
    bool showsWait(int seconds) const
    {
        // The event loop runs in real time up to PATIENCE_MS; only the waits shown in the label
        // follow the manual clock.
        return runEventLoopUntil([&] { return label() == QStringLiteral("Reconnecting in %1 s").arg(seconds); }, PATIENCE_MS);
    }

    // The server sends beacon n and the window stores it.
    void receive(LoopbackKissServer& server, int n)
    {
        // Taken before sending, so the wait needs exactly one more record.
        const int before = store().RecordCount();
        server.Send(kissBeacon(runBeacon(n)));
        ASSERT_TRUE(runEventLoopUntil([&] { return store().RecordCount() == before + 1; }, PATIENCE_MS));
    }

    ManualClock clock;
    std::unique_ptr<WindowFixture> f;
};

TEST_F(LiveReconnect, AfterADropTheWindowConnectsAgainAndKeepsItsRecordsAndDailyLog)
{
    LoopbackKissServer server;
    start(server.ConfIni());
    tick();
    ASSERT_TRUE(server.Accept());
    receive(server, 1);

    // Closes the accepted connection from the server side; the first wait is 1 s.
    server.Drop();
    ASSERT_TRUE(showsWait(1)) << label().toStdString();
    EXPECT_EQ(lamp(), YELLOW);
    EXPECT_TRUE(f->status().endsWith(QStringLiteral("ended: The remote host closed the connection; reconnecting in 1 s")))
        << f->status().toStdString();

    // Moving the clock by a full second fires the retry, which the server must accept again.
    clock.Advance(1000);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(runEventLoopUntil([&] { return label() == QStringLiteral("Connected"); }, PATIENCE_MS)) << label().toStdString();
    receive(server, 2);
    // The records from before the drop are still there after reconnecting.
    EXPECT_EQ(f->obcTimes(), (QStringList{runObcTime(1), runObcTime(2)})) << "the store was not emptied";
    const QStringList logs = QDir(f->folder.path()).entryList({QStringLiteral("*_vornak.kss")});
    ASSERT_EQ(logs.size(), 1);
    RecordPipeline reread;
    RecordingSink logged;
    reread.AddSink(logged);
    // Reimporting the single log file gives both beacons, so the reconnect kept writing the same
    // daily log.
    ImportKissFile(f->folder.filePath(logs.front()), reread, pointLocale());
    EXPECT_EQ(logged.records.size(), 2u) << "the daily log goes on";

    // A connection that was established starts the waits again at 1 s.
    server.Drop();
    EXPECT_TRUE(showsWait(1)) << label().toStdString();
}

// A server that stays away is tried after 1, 2, 4 ... seconds, then every minute; the
// label counts each wait down second by second.
TEST_F(LiveReconnect, WaitsGrowToAMinuteAndCountDownEverySecond)
{
    LoopbackKissServer server;
    const quint16 port = server.Port();
    start(server.ConfIni());
    tick();
    ASSERT_TRUE(server.Accept());
    server.Drop();
    // The server also stops listening, so every later try is refused.
    server.Close();

    // Each refused try doubles the wait from 1 s up to 32 s, then 60 s; a second 60 shows the wait
    // stays at a minute.
    for (const int wait : {1, 2, 4, 8, 16, 32, 60, 60}) {
        ASSERT_TRUE(showsWait(wait)) << label().toStdString();
        // Each one-second step takes one off the label while the lamp stays yellow.
        for (int left = wait - 1; left >= 1; --left) {
            clock.Advance(1000);
            ASSERT_EQ(label(), QStringLiteral("Reconnecting in %1 s").arg(left));
            ASSERT_EQ(lamp(), YELLOW);
        }
        clock.Advance(1000);  // the next try, refused
    }

    // The last refused try in the loop starts another 60 s wait. Listening again on the same port
    // lets the next try succeed.
    ASSERT_TRUE(showsWait(60));
    ASSERT_TRUE(server.Listen(port));
    clock.Advance(60000);
    ASSERT_TRUE(server.Accept());
    receive(server, 1);
}

TEST_F(LiveReconnect, UntickingDuringAWaitEndsItAtOnce)
{
    LoopbackKissServer server;
    start(server.ConfIni());
    tick();
    ASSERT_TRUE(server.Accept());
    server.Drop();
    ASSERT_TRUE(showsWait(1));

    // The second click unticks the box.
    tick();
    EXPECT_EQ(label(), QStringLiteral("Closed"));
    EXPECT_EQ(lamp(), QColor(192, 192, 192));
    // 120 s is past any wait, so a pending try would have fired.
    clock.Advance(120000);
    EXPECT_EQ(f->window->Live().Client().State(), KissTcpClient::Closed) << "no try after unticking";
    EXPECT_EQ(label(), QStringLiteral("Closed"));
}

// RECONNECT=NO: a drop shows as it always has, until the user unticks and ticks again.
TEST_F(LiveReconnect, WithReconnectOffADropStays)
{
    LoopbackKissServer server;
    // conf.ini lines end in CRLF, so the appended setting does too.
    start(server.ConfIni() + "RECONNECT=NO\r\n");
    tick();
    ASSERT_TRUE(server.Accept());
    const QString status = f->status();
    server.Drop();
    // With reconnect off, the label shows the client's own state and no countdown.
    ASSERT_TRUE(runEventLoopUntil([&] { return label() == QStringLiteral("Peer is closing the connection"); }, PATIENCE_MS))
        << label().toStdString();
    clock.Advance(120000);
    EXPECT_EQ(f->window->Live().Client().State(), KissTcpClient::PeerClosing);
    // No reconnect message is added to the status line.
    EXPECT_EQ(f->status(), status);
}

// Turned off in the settings dialog, reconnecting stops at once: the next drop stays.
TEST_F(LiveReconnect, TheSettingsDialogTurnsItOff)
{
    LoopbackKissServer server;
    start(server.ConfIni());
    // The action opens the settings dialog, which is found by its object name.
    f->child<QAction>("settingsAction")->trigger();
    auto* dialog = f->child<SettingsDialog>("settingsDialog");
    auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("reconnectBox"));
    ASSERT_TRUE(box->isChecked());
    box->setChecked(false);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // Pressing OK writes the setting to conf.ini before any drop happens.
    ASSERT_TRUE(contents(f->folder.filePath(QStringLiteral("conf.ini"))).contains("\r\nRECONNECT=NO\r\n"));

    tick();
    ASSERT_TRUE(server.Accept());
    server.Drop();
    ASSERT_TRUE(runEventLoopUntil([&] { return label() == QStringLiteral("Peer is closing the connection"); }, PATIENCE_MS))
        << label().toStdString();
    clock.Advance(120000);
    EXPECT_EQ(f->window->Live().Client().State(), KissTcpClient::PeerClosing);
}

// A server whose host vanishes sends no reset: only the probes of the connection find it
// gone (short timings here, for the test).
class DeadPeerWindow : public LiveReconnect {
protected:
    void SetUp() override
    {
        // Skipped where the private network cannot be set up.
        if (!network.Problem().isEmpty())
            GTEST_SKIP() << network.Problem().toStdString();
        // The server is built inside the server's namespace, so it listens on that network's
        // address.
        server = network.InServerNamespace([this] { return std::make_unique<LoopbackKissServer>(network.ServerAddress()); });
        ASSERT_TRUE(server->IsListening());
    }

    // Ticked and one beacon received, then the link is cut.
    void connectAndCut(const QByteArray& settings)
    {
        start(server->ConfIni() + settings);
        // One second of idle, one second between probes and two probes, so the dead peer is found
        // within PATIENCE_MS.
        f->window->Live().Client().SetKeepAliveTimings({.idleSeconds = 1, .intervalSeconds = 1, .probes = 2});
        tick();
        ASSERT_TRUE(server->Accept());
        receive(*server, 1);
        // Cutting the link sends no reset; the client learns only from its keep-alive probes.
        ASSERT_TRUE(network.CutLink());
    }

    PrivateNetwork network;
    std::unique_ptr<LoopbackKissServer> server;
};

TEST_F(DeadPeerWindow, IsReportedAsAnError)
{
    // With reconnect off, the timeout ends as an error with a red lamp.
    connectAndCut("RECONNECT=NO\r\n");
    ASSERT_TRUE(runEventLoopUntil([&] { return label() == QStringLiteral("Error"); }, PATIENCE_MS))
        << "still " << label().toStdString();
    EXPECT_EQ(lamp(), QColor(255, 0, 0));
}

TEST_F(DeadPeerWindow, IsReportedAndConnectedAgainOnceTheLinkIsBack)
{
    // With no extra settings reconnecting is on, so the timeout leads to a 1 s wait.
    connectAndCut({});
    ASSERT_TRUE(showsWait(1)) << "still " << label().toStdString();
    EXPECT_TRUE(f->status().contains(QStringLiteral("ended: Connection timed out"))) << f->status().toStdString();

    // The link comes back before the clock moves, so the retry reaches the server.
    ASSERT_TRUE(network.RestoreLink());
    clock.Advance(1000);
    ASSERT_TRUE(server->Accept());
    receive(*server, 2);
    EXPECT_EQ(store().RecordCount(), 2);
}

} // namespace
