/*
 * Runs the main window against a real Mosquitto broker and a loopback KISS server to check MQTT
 * publishing end to end. Each test calls start() with extra conf.ini lines, which builds the
 * WindowFixture, writes a limits file that sets battery_volt's red_low to 6.6 and loads it.
 * receive() then ticks the live box on first use, sends one KISS beacon and waits until the store
 * holds one more record. A subscriber called wall-display, ready from SetUp on, collects what each
 * topic receives, and the shareStateLabel text shows the MQTT connection state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include "mqtt/HomeAssistantDiscovery.h"
#include "orbit/IssSet.h"
#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/KissBeacons.h"
#include "support/LoopbackKissServer.h"
#include "support/MosquittoBroker.h"
#include "support/MqttSubscriber.h"
#include "ui/SettingsDialog.h"
#include "ui/WindowJudgement.h"
#include "ui/WindowOrbit.h"
#include "WindowFixture.h"

namespace {

// Beacon n with the battery at `volts`, its on-board clock at n seconds.
Beacon beaconAt(int n, double volts)
{
    // Byte 37 holds volts*20-60 rounded, so 7.2 V gives 84 and 6.5 V gives 70; byte 33 holds n.
    // Only 3 to 15.75 V fit the 0..255 byte the cast keeps.
    return makeBeacon({{37, static_cast<std::uint8_t>(std::lround(volts * 20 - 60))}, {33, static_cast<std::uint8_t>(n)}});
}

// The battery voltages of JSON record objects, in order, each once (QoS 1 may repeat).
std::vector<double> batteryVolts(const std::vector<QByteArray>& objects)
{
    std::vector<double> volts;
    QSet<QByteArray> seen;
    for (const QByteArray& object : objects) {
        // A payload byte-identical to one already seen is skipped, so a QoS 1 redelivery adds no
        // voltage.
        if (seen.contains(object))
            continue;
        seen.insert(object);
        volts.push_back(QJsonDocument::fromJson(object).object().value(QStringLiteral("Battery Volt")).toDouble());
    }
    return volts;
}

// A window following a loopback KISS server, its live records judged by a battery limit and
// published to a real broker under the prefix "shack", which a display subscribes to.
class MqttWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kiss.IsListening());
        // Subscribing before any window exists means the display hears everything published from
        // the first step on.
        ASSERT_TRUE(display.WaitUntilSubscribed());
    }

    void start(const QByteArray& mqtt)
    {
        f = std::make_unique<WindowFixture>(kiss.ConfIni() + "ARCHIVE=NO\nLIMITS=limits.ini\n" + mqtt);
        f->writeFile(QStringLiteral("limits.ini"), "[battery_volt]\nred_low=6.6\n");
        // Loading the limits here makes them apply before the first live record arrives.
        f->window->Judgement().Load(f->folder.filePath(QStringLiteral("limits.ini")));
    }

    void receive(int n, double volts)
    {
        // Only the first call ticks the box and accepts the connection; later calls send on that
        // same connection.
        if (!kissAccepted_) {
            f->child<QCheckBox>("liveClientBox")->click();
            ASSERT_TRUE(kiss.Accept());
            kissAccepted_ = true;
        }
        const int before = f->window->Store().RecordCount();
        kiss.Send(kissBeacon(beaconAt(n, volts)));
        // The count taken before sending makes the wait end on exactly this beacon's record.
        ASSERT_TRUE(runEventLoopUntil([&] { return f->window->Store().RecordCount() == before + 1; }, PATIENCE_MS));
    }

    QString outputsState() const { return f->child<QLabel>("shareStateLabel")->text(); }
    bool stateSoon(const QString& text) const
    {
        return runEventLoopUntil([&] { return outputsState() == text; }, PATIENCE_MS);
    }

    MosquittoBroker broker;
    // The "#" filter subscribes to every topic.
    MqttSubscriber display{broker.Port(), "#", "wall-display"};
    LoopbackKissServer kiss;
    std::unique_ptr<WindowFixture> f;

private:
    bool kissAccepted_ = false;
};

// Live records go out in order as their JSON objects, the newest retained as the state, the
// alarm's start and end on the alarm topic, the sensors announced to Home Assistant; a
// broker's restart is told beside the other states and what came meanwhile goes once it is
// back.
TEST_F(MqttWindow, LiveRecordsAndAlarmsReachTheBrokerThroughItsRestart)
{
    start("MQTT=" + broker.Url(QStringLiteral("shack")).toUtf8() + "\nMQTT_DISCOVERY=YES\n");
    ASSERT_TRUE(stateSoon(QStringLiteral("MQTT: connected"))) << outputsState().toStdString();
    ASSERT_TRUE(display.WaitForCount("shack/status", 1));
    EXPECT_EQ(display.Payloads("shack/status").back(), "online");

    receive(1, 7.2);
    // Against red_low=6.6, the 6.5 V record starts the alarm and the 7.1 V record after it ends
    // it, so two alarm messages are expected.
    receive(2, 6.5);
    receive(3, 7.1);
    ASSERT_TRUE(display.WaitForCount("shack/telemetry", 3));
    EXPECT_EQ(batteryVolts(display.Payloads("shack/telemetry")), (std::vector<double>{7.2, 6.5, 7.1}));
    ASSERT_TRUE(display.WaitForCount("shack/alarm", 2));
    const std::vector<QByteArray> alarms = display.Payloads("shack/alarm");
    EXPECT_TRUE(alarms[0].contains("\"state\":\"start\"") && alarms[0].contains("\"field\":\"battery_volt\"")) << alarms[0].toStdString();
    EXPECT_TRUE(alarms[1].contains("\"state\":\"end\"")) << alarms[1].toStdString();
    std::size_t announced = 0;
    for (const MqttSubscriber::Message& message : display.Messages())
        announced += message.topic.startsWith("homeassistant/sensor/vornak/") ? 1 : 0;
    // One discovery message is expected on the Home Assistant sensor topic for each entry
    // HomeAssistantDiscovery gives for the prefix.
    EXPECT_EQ(announced, HomeAssistantDiscovery(QStringLiteral("shack")).size());

    broker.Stop();
    // Any MQTT state other than connected shows the window has noticed the broker is gone.
    ASSERT_TRUE(runEventLoopUntil([&] { return outputsState().startsWith(QStringLiteral("MQTT: ")) && outputsState() != QStringLiteral("MQTT: connected"); },
                                  PATIENCE_MS));
    // This record arrives while the broker is down, so the check below needs it after the first
    // three, in order and only once.
    receive(4, 6.9);
    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(stateSoon(QStringLiteral("MQTT: connected"))) << outputsState().toStdString();
    ASSERT_TRUE(runEventLoopUntil([&] { return batteryVolts(display.Payloads("shack/telemetry")).size() >= 4; }, PATIENCE_MS));
    EXPECT_EQ(batteryVolts(display.Payloads("shack/telemetry")), (std::vector<double>{7.2, 6.5, 7.1, 6.9}));

    // A subscriber that joins only now gets the retained state, which must be the newest record,
    // 6.9 V.
    MqttSubscriber late(broker.Port(), "shack/state");
    ASSERT_TRUE(late.WaitForCount("shack/state", 1));
    EXPECT_EQ(batteryVolts(late.Payloads("shack/state")), std::vector<double>{6.9});

    // Destroying the fixture closes the window, which must publish offline on the status topic.
    f.reset();
    ASSERT_TRUE(runEventLoopUntil([&] { return display.Payloads("shack/status").back() == "offline"; }, PATIENCE_MS))
        << "a closed window says it is offline";
}

// The settings dialog's MQTT group: what OK saves applies at once, a password makes conf.ini
// its owner's alone and is not shown, a broker address that is not one is refused, and an
// empty one ends publishing.
TEST_F(MqttWindow, TheSettingsDialogSetsThePublishing)
{
    start({});
    EXPECT_FALSE(outputsState().contains(QStringLiteral("MQTT")));
    const auto open = [this] {
        f->child<QAction>("settingsAction")->trigger();
        return f->child<SettingsDialog>("settingsDialog");
    };
    const auto field = [](SettingsDialog* dialog, const char* name) { return dialog->findChild<QLineEdit*>(QLatin1String(name)); };
    const auto pressOk = [](SettingsDialog* dialog) { dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); };
    const QString confIni = f->folder.filePath(QStringLiteral("conf.ini"));

    SettingsDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    field(dialog, "mqttUrlEdit")->setText(QStringLiteral("http://127.0.0.1:%1").arg(broker.Port()));
    pressOk(dialog);
    EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("problemLabel"))->text().startsWith(QStringLiteral("MQTT broker: not an mqtt://")));
    EXPECT_FALSE(contents(confIni).contains("MQTT"));

    field(dialog, "mqttUrlEdit")->setText(broker.Url(QStringLiteral("shack")));
    field(dialog, "mqttUsernameEdit")->setText(QStringLiteral("station"));
    field(dialog, "mqttPasswordEdit")->setText(QStringLiteral("s3cret"));
    EXPECT_EQ(field(dialog, "mqttPasswordEdit")->echoMode(), QLineEdit::Password);
    pressOk(dialog);
    EXPECT_TRUE(contents(confIni).contains("MQTT_PASSWORD=s3cret"));
    // ReadUser and WriteUser are masked out first, and whatever bits are left must be exactly the
    // owner's read and write, so neither the group nor others may read the file.
    EXPECT_EQ(QFile::permissions(confIni) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(stateSoon(QStringLiteral("MQTT: connected"))) << outputsState().toStdString();
    EXPECT_FALSE(outputsState().contains(QStringLiteral("s3cret")));

    receive(1, 7.2);
    ASSERT_TRUE(display.WaitForCount("shack/telemetry", 1));

    dialog = open();
    // The saved password comes back into its field when the dialog opens again.
    EXPECT_EQ(field(dialog, "mqttPasswordEdit")->text(), QStringLiteral("s3cret"));
    // An empty broker address ends publishing, and the status topic turns offline.
    field(dialog, "mqttUrlEdit")->clear();
    pressOk(dialog);
    EXPECT_FALSE(outputsState().contains(QStringLiteral("MQTT"))) << outputsState().toStdString();
    ASSERT_TRUE(runEventLoopUntil([&] { return display.Payloads("shack/status").back() == "offline"; }, PATIENCE_MS));
    receive(2, 7.1);
    EXPECT_EQ(display.Payloads("shack/telemetry").size(), 1u) << "nothing is published once it is off";
}

// A record's object carries where the satellite was once the window knows an element set.
TEST_F(MqttWindow, TheRecordsCarryTheOrbitTheWindowKnows)
{
    // With no prefix in the URL the topics fall under "vornak/"; the latitude and longitude give
    // the observer's place for the elevation.
    start("MQTT=" + broker.Url().toUtf8() + "\nLATITUDE=52.52\nLONGITUDE=13.40\n");
    ASSERT_TRUE(stateSoon(QStringLiteral("MQTT: connected"))) << outputsState().toStdString();
    const TleSet set = IssSet();
    const auto receiveAtEpoch = [&] {
        const qint64 utcMs = static_cast<qint64>(set.epochMs);
        // The frame goes straight into the live pipeline, with its reception time set to the
        // element set's epoch, so no KISS connection is needed.
        f->window->Live().Pipeline().Frame(beaconBytes(beaconAt(1, 7.2)),
                                           Reception(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), utcMs));
    };
    // The first record comes before any element set is known and must carry no orbit; the second,
    // after Add, must carry one.
    receiveAtEpoch();
    f->window->KnownOrbit().Add({set});
    receiveAtEpoch();
    ASSERT_TRUE(display.WaitForCount("vornak/telemetry", 2));
    const std::vector<QByteArray> objects = display.Payloads("vornak/telemetry");
    EXPECT_FALSE(QJsonDocument::fromJson(objects[0]).object().contains(QStringLiteral("orbit")));
    const QJsonObject orbit = QJsonDocument::fromJson(objects[1]).object().value(QStringLiteral("orbit")).toObject();
    EXPECT_TRUE(orbit.contains(QStringLiteral("latitude")) && orbit.contains(QStringLiteral("elevation_deg"))) << objects[1].toStdString();
}

TEST_F(MqttWindow, ABrokerAddressThatIsNotOneIsToldAndNothingIsPublished)
{
    start("MQTT=mqtt://\n");
    EXPECT_TRUE(f->status().contains(QStringLiteral("MQTT does not start: not an mqtt:// or mqtts:// URL with a host"))) << f->status().toStdString();
    EXPECT_FALSE(outputsState().contains(QStringLiteral("MQTT")));
    // The beacon is still decoded into the store, but the telemetry topic stays empty.
    receive(1, 7.2);
    EXPECT_TRUE(display.Payloads("vornak/telemetry").empty());
}

} // namespace
