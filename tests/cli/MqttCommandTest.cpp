/*
 * Runs the decoder as a child process against a local MQTT broker and checks what it publishes.
 * Records go to a telemetry topic in input order and match the program's own JSON Lines output,
 * the newest stays retained as the state, and a status topic says online, then offline. It also
 * checks retained discovery configurations, publishing through a broker restart, and refusal of a
 * URL that is not MQTT. Each test gets a fresh folder holding its own copy of the program, so a
 * conf.ini written there governs the run. Subscribers are confirmed subscribed before the run
 * starts; those made afterwards only see retained messages.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ArchiveQuery.h"
#include "support/Files.h"
#include "support/KissBeacons.h"
#include "support/LoopbackKissServer.h"
#include "support/MosquittoBroker.h"
#include "support/MqttSubscriber.h"
#include "support/ProgramInFolder.h"
#include "support/ProgramRun.h"
#include "support/RunBeacons.h"

namespace {

const QString SAMPLE = QStringLiteral(VORNAK_SAMPLES "/2022-01-26_vornak.kss");

// Members are destroyed in reverse order, so the broker stops before the folder and the program in
// it are removed.
class MqttCommand : public ::testing::Test {
protected:
    void SetUp() override { program = ProgramInFolder(folder, VORNAK_DECODE); }
    // ASSERT_TRUE inside a void helper returns only from the helper, so a failed write does not by
    // itself stop the calling test.
    void writeConf(const QByteArray& text) { ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("conf.ini")), text)); }

    QTemporaryDir folder;
    QString program;
    MosquittoBroker broker;
};

// Every record of a file, in order, as its JSON Lines object; the newest retained as the
// state; "offline" at the end. The table goes where it always goes.
TEST_F(MqttCommand, AFilesRecordsArePublishedInOrder)
{
    // Waiting for the subscription before starting the run keeps the first messages, the online
    // status among them, from being published before the broker knows the subscriber.
    MqttSubscriber subscriber(broker.Port(), "pass/#");
    ASSERT_TRUE(subscriber.WaitUntilSubscribed());
    // Giving the URL a path of pass makes every topic start with pass/; the next test passes no
    // path and its topics start with vornak/.
    const ProgramRun run = RunProgram(program, {SAMPLE, "--mqtt", broker.Url(QStringLiteral("pass")), "--output-format", "jsonl"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // 60 is the number of records in the sample pass; the orbit tests count the same 60 from it.
    ASSERT_TRUE(subscriber.WaitForCount("pass/telemetry", 60));
    QList<QByteArray> lines = run.out.split('\n');
    // Splitting on the final newline leaves an empty piece, and removing it lets the lines compare
    // one to one with the payloads.
    lines.removeAll(QByteArray());
    const std::vector<QByteArray> published = subscriber.Payloads("pass/telemetry");
    EXPECT_EQ(std::vector<QByteArray>(lines.begin(), lines.end()), published) << "the same objects as the JSON Lines";
    ASSERT_TRUE(subscriber.WaitForCount("pass/status", 2));
    EXPECT_EQ(subscriber.Payloads("pass/status").front(), "online");
    EXPECT_EQ(subscriber.Payloads("pass/status").back(), "offline");

    // This subscriber only connects after the decoder has exited, so it can receive the state only
    // if the broker kept it retained.
    MqttSubscriber late(broker.Port(), "pass/state");
    ASSERT_TRUE(late.WaitForCount("pass/state", 1));
    // The retained state must equal the last telemetry payload, which is the newest record.
    EXPECT_EQ(late.Payloads("pass/state").back(), published.back());
}

// Following a server with conf.ini's MQTT and discovery: Home Assistant's messages first,
// retained, then every live frame as it comes.
TEST_F(MqttCommand, AFollowedServersFramesGoOutAsTheyComeWithDiscovery)
{
    LoopbackKissServer server;
    // Only conf.ini names the broker here; no --mqtt option is passed, so the setting must come
    // from the file.
    writeConf("MQTT=" + broker.Url().toUtf8() + "\r\nMQTT_DISCOVERY=YES\r\n");
    MqttSubscriber subscriber(broker.Port(), "#");
    ASSERT_TRUE(subscriber.WaitUntilSubscribed());
    QProcess decoder;
    // -o /dev/null throws the table away, so only what goes to the broker matters.
    decoder.start(program, {"--connect", QStringLiteral("127.0.0.1:%1").arg(server.Port()), "-o", "/dev/null"});
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(subscriber.WaitForCount("homeassistant/sensor/vornak/battery_volt/config", 1));
    const QJsonObject battery =
        QJsonDocument::fromJson(subscriber.Payloads("homeassistant/sensor/vornak/battery_volt/config").front()).object();
    EXPECT_EQ(battery.value("device_class").toString(), QStringLiteral("voltage"));
    EXPECT_EQ(battery.value("unit_of_measurement").toString(), QStringLiteral("V"));
    EXPECT_EQ(battery.value("state_topic").toString(), QStringLiteral("vornak/state"));
    EXPECT_EQ(battery.value("value_template").toString(), QStringLiteral("{{ value_json['Battery Volt'] }}"));
    EXPECT_EQ(battery.value("device").toObject().value("name").toString(), QStringLiteral("VORNAK"));
    const auto configs = [&] {
        int count = 0;
        for (const MqttSubscriber::Message& message : subscriber.Messages())
            count += message.topic.startsWith("homeassistant/sensor/vornak/") && message.topic.endsWith("/config");
        return count;
    };
    // runEventLoopUntil keeps the subscriber's socket served while waiting; the exact count is
    // then checked so that extra configurations would also fail.
    EXPECT_TRUE(runEventLoopUntil([&] { return configs() >= 67; }, PATIENCE_MS));
    EXPECT_EQ(configs(), 67) << "one sensor a field";
    MqttSubscriber late(broker.Port(), "homeassistant/sensor/vornak/battery_temp/config");
    ASSERT_TRUE(late.WaitForCount("homeassistant/sensor/vornak/battery_temp/config", 1));
    EXPECT_TRUE(late.Messages().front().retained) << "a sensor's configuration stays for whoever subscribes later";

    // Each frame must be published before the next is sent, which shows the decoder publishes per
    // frame and not at exit.
    for (int n = 1; n <= 5; ++n) {
        server.Send(kissBeacon(runBeacon(n)));
        ASSERT_TRUE(server.WaitWritten());
        ASSERT_TRUE(subscriber.WaitForCount("vornak/telemetry", static_cast<std::size_t>(n))) << "frame " << n << " as it came";
    }
    decoder.terminate();
    ASSERT_TRUE(decoder.waitForFinished(PATIENCE_MS));
    // The status 0 after terminate shows that the decoder treats the signal as a normal stop and
    // sends its offline status.
    EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAllStandardError().toStdString();
    // The message streamed into the check above is only evaluated when that check fails, so on
    // success standard error is still unread here.
    const QByteArray said = decoder.readAllStandardError();
    EXPECT_TRUE(said.contains("MQTT: connected to " + broker.Url().toUtf8())) << said.toStdString();
}

// A station run as the service runs it: its settings file names the server, the archive and
// the broker, and what it receives goes to all of them, in order through the broker's
// restart, the newest retained as the state.
TEST_F(MqttCommand, AStationFileRunsTheWholeStationThroughABrokerRestart)
{
    LoopbackKissServer server;
    const QString archive = folder.filePath(QStringLiteral("station.sqlite"));
    const QString station = folder.filePath(QStringLiteral("station.ini"));
    ASSERT_TRUE(writeFile(station, server.ConfIni() + "ARCHIVE=" + archive.toUtf8() + "\r\nMQTT=" + broker.Url().toUtf8() + "\r\n"));
    MqttSubscriber subscriber(broker.Port(), "vornak/telemetry", "wall-display");
    ASSERT_TRUE(subscriber.WaitUntilSubscribed());
    QProcess decoder;
    // Standard error becomes the read channel, so peek and readAll below look at the decoder's
    // messages and not at its table.
    decoder.setReadChannel(QProcess::StandardError);
    decoder.start(program, {"--station", station, "-o", "/dev/null"});
    ASSERT_TRUE(server.Accept());
    server.Send(kissBeacon(runBeacon(1)) + kissBeacon(runBeacon(2)));
    ASSERT_TRUE(server.WaitWritten());
    ASSERT_TRUE(subscriber.WaitForCount("vornak/telemetry", 2));

    broker.Stop();
    // peek leaves the bytes in the buffer, so the final readAll still has all of standard error
    // for the failure message.
    ASSERT_TRUE(runEventLoopUntil([&] { return decoder.peek(decoder.bytesAvailable()).contains("connecting again"); }, PATIENCE_MS))
        << "the broker's going is told";
    // Beacons 3 and 4 arrive while no broker is running; the test expects them to be published
    // once it is back.
    server.Send(kissBeacon(runBeacon(3)) + kissBeacon(runBeacon(4)));
    ASSERT_TRUE(server.WaitWritten());
    ASSERT_TRUE(broker.Start());
    // Beacon n's battery reads (n + 60) / 20 V: each record once, where it first came.
    const auto batteryVolts = [&] {
        std::vector<double> volts;
        // A record may be published more than once around the reconnect, so only the first
        // occurrence of each voltage is kept, and it fixes the order: beacon 1 gives (1 + 60) / 20
        // = 3.05 V and beacon 4 gives 3.2 V.
        for (const QByteArray& object : subscriber.Payloads("vornak/telemetry")) {
            const double value = QJsonDocument::fromJson(object).object().value(QStringLiteral("Battery Volt")).toDouble();
            if (std::find(volts.begin(), volts.end(), value) == volts.end())
                volts.push_back(value);
        }
        return volts;
    };
    ASSERT_TRUE(runEventLoopUntil([&] { return batteryVolts().size() >= 4; }, PATIENCE_MS)) << batteryVolts().size();
    MqttSubscriber late(broker.Port(), "vornak/state");
    ASSERT_TRUE(late.WaitForCount("vornak/state", 1));

    decoder.terminate();
    ASSERT_TRUE(decoder.waitForFinished(PATIENCE_MS));
    EXPECT_EQ(decoder.exitCode(), 0) << decoder.readAll().toStdString();
    // Counted after the decoder exits: four live receptions in the archive, none of them doubled
    // by the broker's restart.
    EXPECT_EQ(queryNumber(archive, "SELECT count(*) FROM reception WHERE source = 'live'"), 4);
    EXPECT_EQ(batteryVolts(), (std::vector<double>{3.05, 3.1, 3.15, 3.2})) << "every record, in the order received";
    EXPECT_EQ(QJsonDocument::fromJson(late.Payloads("vornak/state").back()).object().value(QStringLiteral("Battery Volt")).toDouble(), 3.2);
}

// A URL that names no broker stops the run before it decodes.
TEST_F(MqttCommand, AUrlThatNamesNoBrokerIsRefused)
{
    const ProgramRun run = RunProgram(program, {SAMPLE, "--mqtt", "http://127.0.0.1/"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("MQTT does not start: not an mqtt:// or mqtts:// URL"))) << run.err.toStdString();
    // At most one line may reach standard output, so no record was decoded before the refusal.
    EXPECT_TRUE(run.out.isEmpty() || run.out.count('\n') <= 1);
}

} // namespace
