/*
 * Checks the main window as it is built at load and as it reacts: its fixed size and title, where
 * the field grid's widgets sit, its labels and menus, how conf.ini settings set the connection
 * label, snapshot button and image path, and how the connection label and lamp follow the TCP
 * client. Each test builds its own WindowFixture, optionally with conf.ini text, a locale and a
 * ManualClock whose Advance moves the window's timers on. Widgets are found by object name through
 * child(). Tests that connect run a LoopbackKissServer and turn the event loop with
 * runEventLoopUntil until a condition holds or PATIENCE_MS passes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "sources/KissTcpClient.h"
#include "support/EventLoop.h"
#include "support/LoopbackKissServer.h"
#include "support/ManualClock.h"
#include "ui/ConnectionStates.h"
#include "ui/InfoDialog.h"
#include "ui/RecordScrollBar.h"
#include "ui/SettingsDialog.h"
#include "ui/StateLamp.h"
#include "WindowFixture.h"

namespace {

// The lamp colours as the table in ConnectionStatesShowTextAndColour pairs them: grey for Closed,
// yellow for the states in between, green for Connected and red for Error.
const QColor GREY(192, 192, 192);
const QColor YELLOW(255, 255, 0);
const QColor GREEN(0, 255, 0);
const QColor RED(255, 0, 0);

// An empty QRect stands for a missing widget, so a wrong object name fails the comparison instead
// of dereferencing null.
QRect geometryOf(const WindowFixture& f, const QString& name)
{
    const QWidget* widget = f.child<QWidget>(name);
    return widget ? widget->geometry() : QRect();
}

TEST(MainWindow, HasTheDesignedFixedClientArea)
{
    WindowFixture f;
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("VORNAK Telemetry Decoder (HELDOR)"));
    EXPECT_EQ(f.window->ClientArea()->size(), QSize(704, 791));
    // Equal minimum and maximum sizes pin the window to one size, and with no maximize hint the
    // title bar offers no way round that.
    EXPECT_EQ(f.window->minimumSize(), f.window->maximumSize());
    EXPECT_FALSE(f.window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(f.window->windowIcon().isNull());
}

TEST(MainWindow, LaysTheFieldGridOutByRowAndColumn)
{
    WindowFixture f;
    // Selectors 0 and 2 share the row at y=40, at x 8 and 472, and selector 64 sits at x=240, so
    // the columns step by 232 pixels; a field's value and unit follow its selector at x+128 and
    // x+184.
    EXPECT_EQ(geometryOf(f, "fieldSelector0"), QRect(8, 40, 121, 17));
    EXPECT_EQ(geometryOf(f, "fieldSelector2"), QRect(472, 40, 121, 17));
    EXPECT_EQ(geometryOf(f, "fieldValue2"), QRect(600, 40, 49, 19));
    EXPECT_EQ(geometryOf(f, "fieldUnit2"), QRect(656, 40, 33, 17));
    // Selectors 64 and 65 end the row at y=376 and selector 66 opens the next one, 16 pixels
    // lower, alone in column 0; no selector 67 exists, so 66 is the last.
    EXPECT_EQ(geometryOf(f, "fieldSelector66"), QRect(8, 392, 121, 17));
    EXPECT_EQ(geometryOf(f, "fieldSelector65"), QRect(472, 376, 121, 17));
    EXPECT_EQ(geometryOf(f, "fieldSelector64"), QRect(240, 376, 121, 17));
    EXPECT_EQ(f.child<QWidget>("fieldSelector67"), nullptr);
    EXPECT_EQ(geometryOf(f, "recordScrollBar"), QRect(608, 760, 89, 25));
    EXPECT_EQ(geometryOf(f, "chartFrame"), QRect(8, 424, 689, 329));
}

TEST(MainWindow, LabelsTheGridAtLoad)
{
    WindowFixture f;
    EXPECT_EQ(f.child<QRadioButton>("fieldSelector40")->text(), QStringLiteral("ADCS Data"));
    EXPECT_EQ(f.child<QLabel>("fieldUnit1")->text(), QStringLiteral("V"));
    EXPECT_EQ(f.child<QLabel>("fieldUnit14")->text(), QStringLiteral("C"));
    EXPECT_TRUE(f.child<QLabel>("fieldUnit0")->text().isEmpty());
    EXPECT_TRUE(f.child<QLabel>("fieldUnit7")->text().isEmpty());
    for (const char* name : {"fieldValue0", "positionBox", "statusLine"})
        EXPECT_TRUE(f.child<QLineEdit>(name)->text().isEmpty()) << name;
    EXPECT_TRUE(f.child<QGroupBox>("chartFrame")->title().isEmpty());
    // With no record loaded the scroll bar's maximum is 32767, not 0; once records arrive it
    // follows their count, as ShowsTheAddressAndFollowsTheRecordCount checks.
    EXPECT_EQ(f.child<RecordScrollBar>("recordScrollBar")->Max(), 32767);
    EXPECT_TRUE(f.child<QCheckBox>("barsBox")->isChecked());
    EXPECT_FALSE(f.child<QCheckBox>("liveClientBox")->isChecked());
}

TEST(MainWindow, HasTheDesignedMenus)
{
    WindowFixture f;
    QStringList titles;
    for (const QAction* action : f.window->menuBar()->actions())
        titles << action->text();
    // The menu titles are compared as one ordered list, so reordering the menus fails the test as
    // surely as renaming one.
    EXPECT_EQ(titles, (QStringList{"File", "TLM File", "Info"}));
    for (const char* name : {"openKissFileAction", "openSatnogsCsvAction", "exitAction", "writeCsvFileAction",
                             "writeTlmFileAction", "infoAction"})
        EXPECT_NE(f.child<QAction>(name), nullptr) << name;
    EXPECT_EQ(f.child<QAction>("openSatnogsCsvAction")->text(), QStringLiteral("Open SatNOGS CSV"));
}

TEST(MainWindow, AppliesTheSettingsAtLoad)
{
    struct Case {
        QByteArray conf;
        const char* label;
        bool snapshotShown;
        bool statusMentionsPort;
    };
    // Key names match in any case and spaces around names and values are dropped, as "tcp_server="
    // and "SCREENSHOT= yes " show; a missing host or port leaves its side of the colon empty. Port
    // 99999 lies above 65535, and that case alone names the port on the status line.
    const Case cases[] = {
        {{}, "", true, false},
        {"TCP_SERVER = localhost\r\nTCP_PORT=8001\r\n", "[localhost:8001]", true, false},
        {"tcp_server=Ground.Example\nSCREENSHOT=no\n", "[Ground.Example:]", false, false},
        {"TCP_PORT=99999\r\nSCREENSHOT= yes \r\n", "[:99999]", true, true},
    };
    for (const Case& c : cases) {
        WindowFixture f(c.conf);
        EXPECT_EQ(f.child<QLabel>("connectionLabel")->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(!f.child<QPushButton>("snapshotButton")->isHidden(), c.snapshotShown) << c.conf.data();
        EXPECT_EQ(f.child<QLineEdit>("statusLine")->text().contains("99999"), c.statusMentionsPort);
    }
    WindowFixture configured("TCP_SERVER=localhost\nTCP_PORT=8001\nIMAGE_PATH=/tmp/Shots/\n");
    EXPECT_EQ(configured.window->Live().Client().RemoteHost(), QStringLiteral("localhost"));
    EXPECT_EQ(configured.window->Live().Client().RemotePort(), 8001);
    EXPECT_EQ(configured.window->ImagePath(), QStringLiteral("/tmp/Shots/"));
    WindowFixture plain;
    // Without IMAGE_PATH, snapshots go to the fixture's folder, given with a trailing slash like
    // the configured path.
    EXPECT_EQ(plain.window->ImagePath(), plain.folder.path() + u'/');
}

TEST(MainWindow, ShowsTheAddressAndFollowsTheRecordCount)
{
    WindowFixture f;
    // Each decoded beacon adds one record, and the scroll bar's maximum goes from 1 to 2 with
    // them.
    f.decode(makeBeacon());
    EXPECT_EQ(f.child<QLabel>("frameAddressLabel")->text(), QStringLiteral("VORNAK-1->CQ"));
    EXPECT_EQ(f.child<RecordScrollBar>("recordScrollBar")->Max(), 1);
    f.decode(makeBeacon());
    EXPECT_EQ(f.child<RecordScrollBar>("recordScrollBar")->Max(), 2);
}

TEST(MainWindow, ConnectionStatesShowTextAndColour)
{
    const std::tuple<KissTcpClient::ConnectionState, const char*, QColor> states[] = {
        {KissTcpClient::Closed, "Closed", GREY},
        {KissTcpClient::ResolvingHost, "Resolving host", YELLOW},
        {KissTcpClient::Connecting, "Connecting", YELLOW},
        {KissTcpClient::Connected, "Connected", GREEN},
        {KissTcpClient::PeerClosing, "Peer is closing the connection", YELLOW},
        {KissTcpClient::Error, "Error", RED},
    };
    for (const auto& [state, text, colour] : states) {
        const ConnectionLook look = LookOfConnectionState(state);
        EXPECT_EQ(look.text, QString::fromLatin1(text));
        EXPECT_EQ(look.colour, colour) << text;
    }
}

// While the box is unticked the label names the server it will connect to, however long;
// settings saved while it is ticked leave the connection's state on show.
// The label names the configured server for a second after start and after the settings
// are saved, then shows the connection's state.
TEST(MainWindow, TheConnectionLabelNamesTheServerForASecondThenTheState)
{
    LoopbackKissServer server;
    ManualClock clock;
    WindowFixture f(server.ConfIni(), pointLocale(), clock);
    QLabel* label = f.child<QLabel>("connectionLabel");
    const QString serverName = QStringLiteral("[127.0.0.1:%1]").arg(server.Port());
    // Pressing OK with nothing changed still counts as saving, and that is enough to name the
    // server again for a second.
    const auto saveSettings = [&f] {
        f.child<QAction>("settingsAction")->trigger();
        f.child<SettingsDialog>("settingsDialog")->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
    EXPECT_EQ(label->text(), serverName);
    // At 999 ms the server name still shows; the one millisecond more, making 1000, switches the
    // label to the state.
    clock.Advance(999);
    EXPECT_EQ(label->text(), serverName);
    clock.Advance(1);
    EXPECT_EQ(label->text(), QStringLiteral("Closed"));
    EXPECT_EQ(f.child<StateLamp>("connectionLight")->FillColor(), GREY);

    f.child<QCheckBox>("liveClientBox")->click();
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(runEventLoopUntil([&] { return label->text() == QStringLiteral("Connected"); }, PATIENCE_MS));
    saveSettings();
    EXPECT_EQ(label->text(), serverName);
    clock.Advance(1000);
    EXPECT_EQ(label->text(), QStringLiteral("Connected"));

    f.child<QCheckBox>("liveClientBox")->click();
    EXPECT_EQ(label->text(), QStringLiteral("Closed"));
}

// The light and label change with the socket, not after it: whoever hears of a change
// from the socket itself, after the window, finds it already shown.
TEST(ConnectionLight, FollowsTheSocketThroughConnectDropAndRefusal)
{
    using Look = std::pair<QString, QColor>;
    LoopbackKissServer server;
    ManualClock clock;  // no wait of the window's ends by itself
    WindowFixture f(server.ConfIni() + "RECONNECT=NO\r\n", pointLocale(), clock);
    auto* box = f.child<QCheckBox>("liveClientBox");
    const auto shown = [&f] {
        return Look(f.child<QLabel>("connectionLabel")->text(), f.child<StateLamp>("connectionLight")->FillColor());
    };
    // What the window showed at each of the socket's signals, a look shown again left out.
    QList<Look> seen;
    std::optional<Look> lastSeen;
    // A look is recorded only when it differs from the last one recorded, so a change that both
    // stateChanged and errorOccurred report shows up once.
    const auto see = [&] {
        if (shown() != lastSeen)
            seen << *(lastSeen = shown());
    };
    QAbstractSocket& socket = f.window->Live().Client().Socket();
    QObject::connect(&socket, &QAbstractSocket::stateChanged, see);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, see);
    // Waits until the newest recorded look is the expected one, then returns the whole sequence
    // and empties it for the next step.
    const auto seenUntil = [&](const Look& last) {
        EXPECT_TRUE(runEventLoopUntil([&] { return !seen.isEmpty() && seen.constLast() == last; }, PATIENCE_MS));
        return std::exchange(seen, {});
    };
    const Look resolving(QStringLiteral("Resolving host"), YELLOW);
    const Look connecting(QStringLiteral("Connecting"), YELLOW);
    const Look closed(QStringLiteral("Closed"), GREY);

    box->click();
    ASSERT_TRUE(server.Accept());
    const Look connected(QStringLiteral("Connected"), GREEN);
    EXPECT_EQ(seenUntil(connected), (QList<Look>{resolving, connecting, connected}));

    // With RECONNECT=NO, a dropped connection stays on "Peer is closing" even after an hour on the
    // clock, until the box is unticked.
    server.Drop();
    const Look peerClosing(QStringLiteral("Peer is closing the connection"), YELLOW);
    EXPECT_EQ(seenUntil(peerClosing), (QList<Look>{peerClosing}));
    clock.Advance(3600 * 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), peerClosing) << "until the user closes";
    box->click();
    EXPECT_EQ(shown(), closed);

    // Once the server is closed nothing listens on the port, so the next attempt goes resolving,
    // connecting and then error, with no connected look.
    server.Close();
    box->click();
    const Look error(QStringLiteral("Error"), RED);
    EXPECT_EQ(seenUntil(error), (QList<Look>{resolving, connecting, error}));
    box->click();
    EXPECT_EQ(shown(), closed);
}

TEST(MainWindow, InfoOpensOneAboutBox)
{
    WindowFixture f;
    f.window->show();
    QAction* info = f.child<QAction>("infoAction");
    info->trigger();
    // The second trigger must reuse the open box, not add another one.
    info->trigger();
    const QList<InfoDialog*> boxes = f.window->findChildren<InfoDialog*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front()->isVisible());
    // With the about box open, the menu actions stay enabled.
    EXPECT_TRUE(f.child<QAction>("writeCsvFileAction")->isEnabled());
}

TEST(MainWindow, ExitEndsTheProgramEvenWithTheAboutBoxOpen)
{
    WindowFixture f;
    f.window->show();
    f.child<QAction>("infoAction")->trigger();
    // Queued with no delay, the exit action runs only after exec has started the loop, so Exit is
    // tested inside a running loop while the about box is open.
    QTimer::singleShot(0, f.window.get(), [&f] { f.child<QAction>("exitAction")->trigger(); });
    QTimer failsafe;
    bool timedOut = false;
    // If Exit fails to end the loop, this ends it with code 1 after five seconds, so the test
    // fails instead of hanging.
    failsafe.callOnTimeout([&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    failsafe.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

} // namespace
