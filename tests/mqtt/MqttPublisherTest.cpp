#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>

#include "config/Settings.h"
#include "mqtt/MqttPublisher.h"
#include "support/MosquittoBroker.h"
#include "support/MqttSubscriber.h"
#include "support/ScopedEnvironment.h"
#include "support/TestCertificates.h"

namespace {

std::vector<QByteArray> numbered(int from, int to)
{
    std::vector<QByteArray> made;
    for (int n = from; n < to; ++n)
        made.push_back(QByteArray::number(n));
    return made;
}

// The payloads without the repeats QoS 1 allows, each where it first came.
std::vector<QByteArray> firstArrivals(const std::vector<QByteArray>& payloads)
{
    std::vector<QByteArray> first;
    QSet<QByteArray> seen;
    for (const QByteArray& payload : payloads) {
        if (!seen.contains(payload)) {
            seen.insert(payload);
            first.push_back(payload);
        }
    }
    return first;
}

// The numbers below `count` that never came, for a failure's message.
std::string missing(const std::vector<QByteArray>& received, int count)
{
    const QSet<QByteArray> came(received.begin(), received.end());
    QStringList absent;
    for (int n = 0; n < count; ++n) {
        if (!came.contains(QByteArray::number(n)))
            absent << QString::number(n);
    }
    return absent.join(u' ').toStdString();
}

std::unique_ptr<MqttPublisher> started(const QString& url, const MqttSettings& settings = {})
{
    QString why;
    const std::optional<MqttTarget> target = MqttTargetOf(url, settings, why);
    EXPECT_TRUE(target) << why.toStdString();
    auto publisher = std::make_unique<MqttPublisher>(*target);
    EXPECT_TRUE(publisher->Start(why)) << why.toStdString();
    return publisher;
}

bool connectedSoon(const MqttPublisher& publisher)
{
    return runEventLoopUntil([&] { return publisher.State().connected; }, PATIENCE_MS);
}

TEST(MqttTarget, ReadsTheBrokerPortPrefixAndLogin)
{
    const struct {
        const char* url;
        const char* name;
        const char* username;
        const char* password;
    } cases[] = {
        {"mqtt://broker.example.org", "mqtt://broker.example.org:1883/vornak", "", ""},
        {"mqtts://broker.example.org", "mqtts://broker.example.org:8883/vornak", "", ""},
        {"mqtt://op:s3cret@127.0.0.1:1884/station/one/", "mqtt://127.0.0.1:1884/station/one", "op", "s3cret"},
        {"MQTT://[::1]:2000", "mqtt://::1:2000/vornak", "", ""},
    };
    for (const auto& c : cases) {
        QString why;
        const std::optional<MqttTarget> target = MqttTargetOf(QString::fromLatin1(c.url), {}, why);
        ASSERT_TRUE(target) << c.url << ": " << why.toStdString();
        EXPECT_EQ(target->Name(), QString::fromLatin1(c.name)) << c.url;
        EXPECT_EQ(target->username, QString::fromLatin1(c.username)) << c.url;
        EXPECT_EQ(target->password, QString::fromLatin1(c.password)) << c.url;
        EXPECT_FALSE(target->Name().contains(QStringLiteral("s3cret")));
    }
    for (const char* refused : {"http://broker", "mqtt://", "broker:1883", "mqtt://broker/a/+/b", "mqtt://broker:99999"}) {
        QString why;
        EXPECT_FALSE(MqttTargetOf(QString::fromLatin1(refused), {}, why)) << refused;
        EXPECT_FALSE(why.isEmpty()) << refused;
    }
}

// The environment's login wins over the URL's, which wins over the settings'.
TEST(MqttTarget, TheEnvironmentsLoginWins)
{
    MqttSettings settings;
    settings.Username = QStringLiteral("conf-user");
    settings.Password = QStringLiteral("conf-pass");
    QString why;
    EXPECT_EQ(MqttTargetOf(QStringLiteral("mqtt://b"), settings, why)->password, QStringLiteral("conf-pass"));
    EXPECT_EQ(MqttTargetOf(QStringLiteral("mqtt://u:url-pass@b"), settings, why)->password, QStringLiteral("url-pass"));
    ScopedEnvironment login({{"MQTT_USERNAME", QStringLiteral("env-user")}, {"MQTT_PASSWORD", QStringLiteral("env-pass")}});
    const std::optional<MqttTarget> target = MqttTargetOf(QStringLiteral("mqtt://u:url-pass@b"), settings, why);
    EXPECT_EQ(target->username, QStringLiteral("env-user"));
    EXPECT_EQ(target->password, QStringLiteral("env-pass"));
}

// Every message arrives once, in order; the newest state and the status are retained, so a
// display that subscribes later gets them; a clean end says "offline".
TEST(MqttPublisher, DeliversInOrderAndRetainsTheStateAndStatus)
{
    MosquittoBroker broker;
    MqttSubscriber early(broker.Port(), "vornak/#");
    ASSERT_TRUE(early.WaitUntilSubscribed());
    const auto publisher = started(broker.Url());
    for (const QByteArray& n : numbered(0, 500)) {
        publisher->Publish(QStringLiteral("telemetry"), n);
        publisher->PublishLatest(QStringLiteral("state"), n);
    }
    ASSERT_TRUE(early.WaitForCount("vornak/telemetry", 500));
    EXPECT_EQ(early.Payloads("vornak/telemetry"), numbered(0, 500));
    ASSERT_TRUE(runEventLoopUntil([&] { return publisher->State().waiting == 0; }, PATIENCE_MS));
    EXPECT_EQ(early.Payloads("vornak/status").front(), "online");

    MqttSubscriber late(broker.Port(), "vornak/#");
    ASSERT_TRUE(late.WaitForCount("vornak/state", 1));
    EXPECT_EQ(late.Payloads("vornak/state").back(), "499");
    EXPECT_EQ(late.Payloads("vornak/status").back(), "online");
    EXPECT_TRUE(late.Payloads("vornak/telemetry").empty()) << "telemetry is not retained";

    EXPECT_EQ(publisher->Finish(PATIENCE_MS), 0);
    ASSERT_TRUE(late.WaitForCount("vornak/status", 2));
    EXPECT_EQ(late.Payloads("vornak/status").back(), "offline");
}

// A broker stopped and started again mid-run: what was published meanwhile waits and goes in
// order once it is back; a killed publisher leaves "offline", its will.
TEST(MqttPublisher, WaitsThroughABrokerRestartAndKeepsOrder)
{
    MosquittoBroker broker;
    auto subscriber = std::make_unique<MqttSubscriber>(broker.Port(), "vornak/telemetry", "display");
    ASSERT_TRUE(subscriber->WaitUntilSubscribed());
    const auto publisher = started(broker.Url());
    ASSERT_TRUE(connectedSoon(*publisher));
    for (const QByteArray& n : numbered(0, 200))
        publisher->Publish(QStringLiteral("telemetry"), n);
    ASSERT_TRUE(subscriber->WaitForCount("vornak/telemetry", 200));

    broker.Stop();
    ASSERT_TRUE(runEventLoopUntil([&] { return !publisher->State().connected; }, PATIENCE_MS));
    EXPECT_FALSE(publisher->State().problem.isEmpty());
    for (const QByteArray& n : numbered(200, 400))
        publisher->Publish(QStringLiteral("telemetry"), n);
    EXPECT_EQ(publisher->State().waiting, 200);
    ASSERT_TRUE(broker.Start());
    ASSERT_TRUE(connectedSoon(*publisher));
    // A broker back from a restart hands its subscriber again what it had not acknowledged.
    ASSERT_TRUE(runEventLoopUntil([&] { return firstArrivals(subscriber->Payloads("vornak/telemetry")).size() >= 400; }, PATIENCE_MS))
        << "missing: " << missing(firstArrivals(subscriber->Payloads("vornak/telemetry")), 400);
    const std::vector<QByteArray> received = firstArrivals(subscriber->Payloads("vornak/telemetry"));
    ASSERT_EQ(received.size(), 400u) << "missing: " << missing(received, 400);
    EXPECT_TRUE(received == numbered(0, 400));
    EXPECT_EQ(publisher->State().dropped, 0);
}

// A broker away for long: beyond the queue's room the oldest make way, and are counted.
TEST(MqttPublisher, TheOldestMakeWayBeyondTheQueuesRoom)
{
    MosquittoBroker broker;
    {
        MqttSubscriber session(broker.Port(), "vornak/telemetry", "wall-display");
        ASSERT_TRUE(session.WaitUntilSubscribed());
    }
    broker.Stop();
    const auto publisher = started(broker.Url());
    const int extra = 25;
    for (const QByteArray& n : numbered(0, static_cast<int>(MqttPublisher::QUEUE_LIMIT) + extra))
        publisher->Publish(QStringLiteral("telemetry"), n);
    EXPECT_EQ(publisher->State().dropped, extra);
    EXPECT_EQ(publisher->State().waiting, static_cast<qint64>(MqttPublisher::QUEUE_LIMIT));

    ASSERT_TRUE(broker.Start());
    MqttSubscriber session(broker.Port(), "vornak/telemetry", "wall-display");
    ASSERT_TRUE(runEventLoopUntil([&] { return firstArrivals(session.Payloads("vornak/telemetry")).size() >= MqttPublisher::QUEUE_LIMIT; },
                                  PATIENCE_MS))
        << session.Payloads("vornak/telemetry").size() << " came; " << publisher->State().waiting << " wait, connected "
        << publisher->State().connected << ", " << publisher->State().problem.toStdString();
    const std::vector<QByteArray> received = firstArrivals(session.Payloads("vornak/telemetry"));
    ASSERT_EQ(received.size(), MqttPublisher::QUEUE_LIMIT);
    EXPECT_TRUE(received == numbered(extra, static_cast<int>(MqttPublisher::QUEUE_LIMIT) + extra));
}

// A broker that wants a login: refused without the right one, which is told; taken with it.
TEST(MqttPublisher, ALoginIsRefusedOrTaken)
{
    QTemporaryDir folder;
    const QString passwords = folder.filePath(QStringLiteral("passwords"));
    QFile file(passwords);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("station:r1ght\n");
    file.close();
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/mosquitto_passwd"), {QStringLiteral("-U"), passwords}), 0);
    MosquittoBroker broker("allow_anonymous false\npassword_file " + QFile::encodeName(passwords) + "\n");

    const auto refused = started(QStringLiteral("mqtt://station:wr0ng@127.0.0.1:%1").arg(broker.Port()));
    ASSERT_TRUE(runEventLoopUntil([&] { return !refused->State().problem.isEmpty(); }, PATIENCE_MS));
    EXPECT_TRUE(refused->State().problem.contains(QStringLiteral("authori"), Qt::CaseInsensitive))
        << refused->State().problem.toStdString();
    EXPECT_FALSE(refused->State().problem.contains(QStringLiteral("wr0ng")));

    const auto taken = started(QStringLiteral("mqtt://station:r1ght@127.0.0.1:%1").arg(broker.Port()));
    EXPECT_TRUE(connectedSoon(*taken));
}

// A broker that speaks TLS (beside a plain listener for the subscriber): reached with the CA
// that signed its certificate (MQTT_CA), not with the system's, which do not know it; a CA
// file that cannot be read is told at the start.
TEST(MqttPublisher, SpeaksTlsTrustingTheGivenCertificates)
{
    const TestCertificates certificates;
    ASSERT_TRUE(certificates.Made());
    const quint16 tlsPort = MosquittoBroker::FreePort();
    MosquittoBroker broker("listener " + QByteArray::number(tlsPort) + " 127.0.0.1\ncertfile "
                           + QFile::encodeName(certificates.CertificateFile()) + "\nkeyfile "
                           + QFile::encodeName(certificates.KeyFile()) + "\n");
    MqttSubscriber subscriber(broker.Port(), "vornak/telemetry");
    ASSERT_TRUE(subscriber.WaitUntilSubscribed());
    const QString url = QStringLiteral("mqtts://127.0.0.1:%1").arg(tlsPort);

    MqttSettings trusting;
    trusting.CaFile = certificates.CaFile();
    const auto secure = started(url, trusting);
    ASSERT_TRUE(connectedSoon(*secure)) << secure->State().problem.toStdString();
    secure->Publish(QStringLiteral("telemetry"), "over TLS");
    ASSERT_TRUE(subscriber.WaitForCount("vornak/telemetry", 1));
    EXPECT_EQ(subscriber.Payloads("vornak/telemetry").front(), "over TLS");

    const auto doubting = started(url);
    ASSERT_TRUE(runEventLoopUntil([&] { return !doubting->State().problem.isEmpty(); }, PATIENCE_MS));
    EXPECT_FALSE(doubting->State().connected);
    EXPECT_TRUE(doubting->State().problem.contains(QStringLiteral("TLS handshake failed")))
        << doubting->State().problem.toStdString();

    MqttSettings absentCa;
    absentCa.CaFile = certificates.Path("absent.crt");
    QString why;
    MqttPublisher unready(*MqttTargetOf(url, absentCa, why));
    EXPECT_FALSE(unready.Start(why));
    EXPECT_TRUE(why.contains(absentCa.CaFile)) << why.toStdString();
}

} // namespace
