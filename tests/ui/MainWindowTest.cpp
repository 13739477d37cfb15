#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "sources/KissTcpClient.h"
#include "ui/ConnectionStates.h"
#include "ui/InfoDialog.h"
#include "ui/RecordScrollBar.h"
#include "ui/StateLamp.h"
#include "WindowFixture.h"

namespace {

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
    EXPECT_EQ(f.window->minimumSize(), f.window->maximumSize());
    EXPECT_FALSE(f.window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(f.window->windowIcon().isNull());
}

TEST(MainWindow, LaysTheFieldGridOutByRowAndColumn)
{
    WindowFixture f;
    EXPECT_EQ(geometryOf(f, "Option1_0"), QRect(8, 40, 121, 17));
    EXPECT_EQ(geometryOf(f, "Option1_2"), QRect(472, 40, 121, 17));
    EXPECT_EQ(geometryOf(f, "Text1_2"), QRect(600, 40, 49, 19));
    EXPECT_EQ(geometryOf(f, "Label1_2"), QRect(656, 40, 33, 17));
    EXPECT_EQ(geometryOf(f, "Option1_66"), QRect(8, 392, 121, 17));
    EXPECT_EQ(geometryOf(f, "Option1_65"), QRect(472, 376, 121, 17));
    EXPECT_EQ(geometryOf(f, "Option1_64"), QRect(240, 376, 121, 17));
    EXPECT_EQ(f.child<QWidget>("Option1_67"), nullptr);
    EXPECT_EQ(geometryOf(f, "HScroll1"), QRect(608, 760, 89, 25));
    EXPECT_EQ(geometryOf(f, "Frame1"), QRect(8, 424, 689, 329));
}

TEST(MainWindow, LabelsTheGridAtLoad)
{
    WindowFixture f;
    EXPECT_EQ(f.child<QRadioButton>("Option1_40")->text(), QStringLiteral("ADCS Data"));
    EXPECT_EQ(f.child<QLabel>("Label1_1")->text(), QStringLiteral("V"));
    EXPECT_EQ(f.child<QLabel>("Label1_14")->text(), QStringLiteral("C"));
    EXPECT_TRUE(f.child<QLabel>("Label1_0")->text().isEmpty());
    EXPECT_TRUE(f.child<QLabel>("Label1_7")->text().isEmpty());
    for (const char* name : {"Text1_0", "Text2", "Text4"})
        EXPECT_TRUE(f.child<QLineEdit>(name)->text().isEmpty()) << name;
    EXPECT_TRUE(f.child<QGroupBox>("Frame1")->title().isEmpty());
    EXPECT_EQ(f.child<RecordScrollBar>("HScroll1")->Max(), 32767);
    EXPECT_TRUE(f.child<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(f.child<QCheckBox>("Check5")->isChecked());
}

TEST(MainWindow, HasTheDesignedMenus)
{
    WindowFixture f;
    QStringList titles;
    for (const QAction* action : f.window->menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"File", "TLM File", "Info"}));
    for (const char* name : {"MnuOpenKISSFile", "MnuOpenServerLog", "MenuFileExit", "WriteCSVFile",
                             "WriteTLMFile", "MnuInfo"})
        EXPECT_NE(f.child<QAction>(name), nullptr) << name;
    EXPECT_EQ(f.child<QAction>("MnuOpenServerLog")->text(), QStringLiteral("Open SatNOGS CSV"));
}

TEST(MainWindow, AppliesTheSettingsAtLoad)
{
    struct Case {
        QByteArray conf;
        const char* label;
        bool snapshotShown;
        bool statusMentionsPort;
    };
    const Case cases[] = {
        {{}, "", true, false},
        {"TCP_SERVER = localhost\r\nTCP_PORT=8001\r\n", "[localhost:8001]", true, false},
        {"tcp_server=Ground.Example\nSCREENSHOT=no\n", "[Ground.Example:]", false, false},
        {"TCP_PORT=99999\r\nSCREENSHOT= yes \r\n", "[:99999]", true, true},
    };
    for (const Case& c : cases) {
        WindowFixture f(c.conf);
        EXPECT_EQ(f.child<QLabel>("Label2")->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(!f.child<QPushButton>("Command1")->isHidden(), c.snapshotShown) << c.conf.data();
        EXPECT_EQ(f.child<QLineEdit>("Text4")->text().contains("99999"), c.statusMentionsPort);
    }
    WindowFixture configured("TCP_SERVER=localhost\nTCP_PORT=8001\nIMAGE_PATH=/tmp/Shots/\n");
    EXPECT_EQ(configured.window->Client().RemoteHost(), QStringLiteral("localhost"));
    EXPECT_EQ(configured.window->Client().RemotePort(), 8001);
    EXPECT_EQ(configured.window->ImagePath(), QStringLiteral("/tmp/Shots/"));
    WindowFixture plain;
    EXPECT_EQ(plain.window->ImagePath(), plain.folder.path() + u'/');
}

TEST(MainWindow, ShowsTheAddressAndFollowsTheRecordCount)
{
    WindowFixture f;
    f.decode(makeBeacon());
    EXPECT_EQ(f.child<QLabel>("Label5")->text(), QStringLiteral("VORNAK-1->CQ"));
    EXPECT_EQ(f.child<RecordScrollBar>("HScroll1")->Max(), 1);
    f.decode(makeBeacon());
    EXPECT_EQ(f.child<RecordScrollBar>("HScroll1")->Max(), 2);
}

TEST(MainWindow, ConnectionStatesShowTextAndColour)
{
    const std::tuple<int, const char*, QColor> states[] = {
        {0, "Closed", QColor(192, 192, 192)},
        {1, "Open", QColor(255, 255, 0)},
        {2, "Listening", QColor(255, 255, 0)},
        {3, "Connection pending", QColor(255, 255, 0)},
        {4, "Resolving host", QColor(255, 255, 0)},
        {5, "Host resolved", QColor(255, 255, 0)},
        {6, "Connecting", QColor(255, 255, 0)},
        {7, "Connected", QColor(0, 255, 0)},
        {8, "Peer is closing the connection", QColor(255, 255, 0)},
        {9, "Error", QColor(255, 0, 0)},
    };
    for (const auto& [state, text, colour] : states) {
        const ConnectionLook look = LookOfConnectionState(state);
        EXPECT_EQ(look.text, QString::fromLatin1(text));
        EXPECT_EQ(look.colour, colour);
    }
    EXPECT_TRUE(LookOfConnectionState(10).text.isEmpty());
    EXPECT_FALSE(LookOfConnectionState(-1).colour.has_value());
}

TEST(MainWindow, TheTimerReplacesTheServerLabelWithTheState)
{
    WindowFixture f("TCP_SERVER=localhost\nTCP_PORT=8001\n");
    QLabel* label = f.child<QLabel>("Label2");
    EXPECT_EQ(label->text(), QStringLiteral("[localhost:8001]"));
    QEventLoop loop;
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(label->text(), QStringLiteral("Closed"));
    EXPECT_EQ(f.child<StateLamp>("Shape10")->FillColor(), QColor(192, 192, 192));
}

TEST(MainWindow, InfoOpensOneAboutBox)
{
    WindowFixture f;
    f.window->show();
    QAction* info = f.child<QAction>("MnuInfo");
    info->trigger();
    info->trigger();
    const QList<InfoDialog*> boxes = f.window->findChildren<InfoDialog*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front()->isVisible());
    EXPECT_TRUE(f.child<QAction>("WriteCSVFile")->isEnabled());
}

TEST(MainWindow, ExitEndsTheProgramEvenWithTheAboutBoxOpen)
{
    WindowFixture f;
    f.window->show();
    f.child<QAction>("MnuInfo")->trigger();
    QTimer::singleShot(0, f.window.get(), [&f] { f.child<QAction>("MenuFileExit")->trigger(); });
    QTimer failsafe;
    bool timedOut = false;
    failsafe.callOnTimeout([&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    failsafe.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

} // namespace
