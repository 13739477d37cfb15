#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/EventLoop.h"
#include "support/LoopbackKissServer.h"
#include "support/MosquittoBroker.h"
#include "support/RunBeacons.h"

namespace {

// What a service manager listens on (NOTIFY_SOCKET): a Unix datagram socket.
class NotifySocket {
public:
    explicit NotifySocket(const QString& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~NotifySocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    bool IsBound() const { return bound_; }
    // Every message so far, in the order sent.
    const QList<QByteArray>& Messages()
    {
        char buffer[65536];
        for (ssize_t length; (length = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
            messages_.append(QByteArray(buffer, length));
        return messages_;
    }
    bool WaitFor(const QByteArray& message)
    {
        return runEventLoopUntil([&] { return Messages().contains(message); }, PATIENCE_MS);
    }
    bool WaitForOneStarting(const QByteArray& start)
    {
        return runEventLoopUntil([&] { return Count(start) > 0; }, PATIENCE_MS);
    }
    qsizetype Count(const QByteArray& start)
    {
        const QList<QByteArray>& all = Messages();
        return std::count_if(all.begin(), all.end(), [&](const QByteArray& m) { return m.startsWith(start); });
    }

private:
    int fd_ = -1;
    bool bound_ = false;
    QList<QByteArray> messages_;
};

QString deviceAndInode(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
}

// vornak-decode --connect to a loopback server, in the environment a service manager
// gives it.
class StationRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.IsListening());
        address = QStringLiteral("127.0.0.1:%1").arg(server.Port()).toLatin1();
        environment.remove(QStringLiteral("NOTIFY_SOCKET"));
        environment.remove(QStringLiteral("WATCHDOG_USEC"));
        environment.remove(QStringLiteral("WATCHDOG_PID"));
        environment.remove(QStringLiteral("JOURNAL_STREAM"));
    }

    void start(const QStringList& extra = {})
    {
        decoder.setProcessEnvironment(environment);
        decoder.start(QStringLiteral(VORNAK_DECODE), QStringList{"--connect", QString::fromLatin1(address)} + extra);
        ASSERT_TRUE(decoder.waitForStarted());
    }

    void end()
    {
        decoder.terminate();
        ASSERT_TRUE(decoder.waitForFinished(PATIENCE_MS));
        EXPECT_EQ(decoder.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(decoder.exitCode(), 0);
    }

    QTemporaryDir folder;
    LoopbackKissServer server;
    QByteArray address;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess decoder;
};

struct WatchdogCase {
    const char* name;
    const char* watchdogUsec;  // empty: the unit has no watchdog
};

class ServiceNotification : public StationRun, public ::testing::WithParamInterface<WatchdogCase> {};

// Ready once it follows, the state as it changes, the watchdog fed while the unit has one
// (and never while it has none), and stopping said at the end.
TEST_P(ServiceNotification, ReadyStateWatchdogAndStoppingReachTheServiceManager)
{
    NotifySocket notify(folder.filePath(QStringLiteral("notify")));
    ASSERT_TRUE(notify.IsBound());
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), folder.filePath(QStringLiteral("notify")));
    const bool watchdog = std::strlen(GetParam().watchdogUsec) > 0;
    if (watchdog)
        environment.insert(QStringLiteral("WATCHDOG_USEC"), QString::fromLatin1(GetParam().watchdogUsec));
    start({"--archive", folder.filePath(QStringLiteral("station.sqlite"))});

    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(notify.WaitForOneStarting("READY=1\nSTATUS=")) << notify.Messages().join('|').toStdString();
    const QByteArray ready = notify.Messages().first();
    EXPECT_TRUE(ready.startsWith("READY=1\nSTATUS=")) << "ready first";
    EXPECT_TRUE(ready.endsWith("to " + address + "; 0 beacons; archived 0")) << ready.toStdString();

    server.Send(runKissBeacons(1, 3));
    EXPECT_TRUE(notify.WaitFor("STATUS=connected to " + address + "; 3 beacons; archived 3"))
        << notify.Messages().join('|').toStdString();
    if (watchdog) {
        EXPECT_TRUE(runEventLoopUntil([&] { return notify.Count("WATCHDOG=1") >= 2; }, PATIENCE_MS)) << "fed again and again";
    }
    server.Drop();
    EXPECT_TRUE(notify.WaitForOneStarting("STATUS=not connected to " + address)) << notify.Messages().join('|').toStdString();

    end();
    ASSERT_TRUE(notify.WaitFor("STOPPING=1"));
    EXPECT_EQ(notify.Messages().last(), "STOPPING=1");
    if (!watchdog) {
        EXPECT_EQ(notify.Count("WATCHDOG=1"), 0);
    }
    EXPECT_EQ(notify.Count("READY=1"), 1);
}

INSTANTIATE_TEST_SUITE_P(Watchdogs, ServiceNotification,
                         ::testing::Values(WatchdogCase{"HalfASecond", "500000"}, WatchdogCase{"None", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The state tells the broker's connection as it changes.
TEST_F(StationRun, TheStateTellsTheBrokersConnection)
{
    MosquittoBroker broker;
    NotifySocket notify(folder.filePath(QStringLiteral("notify")));
    ASSERT_TRUE(notify.IsBound());
    environment.insert(QStringLiteral("NOTIFY_SOCKET"), folder.filePath(QStringLiteral("notify")));
    start({"--mqtt", broker.Url()});
    ASSERT_TRUE(server.Accept());
    EXPECT_TRUE(notify.WaitFor("STATUS=connected to " + address + "; 0 beacons; MQTT: connected"))
        << notify.Messages().join('|').toStdString();
    broker.Stop();
    EXPECT_TRUE(notify.WaitForOneStarting("STATUS=connected to " + address + "; 0 beacons; MQTT: the broker went away"))
        << notify.Messages().join('|').toStdString();
    end();
}

enum class JournalStream { StandardError, AnotherFile, None };

struct JournalCase {
    const char* name;
    JournalStream stream;
    const char* connected;  // the lines as written, and whether they carry priorities
    const char* dropped;
};

class JournalPriorities : public StationRun, public ::testing::WithParamInterface<JournalCase> {};

// Standard error that is the journal gets each line's priority in front; any other
// standard error the lines as they are.
TEST_P(JournalPriorities, LinesCarryPrioritiesOnlyWhenStandardErrorIsTheJournal)
{
    const QString messages = folder.filePath(QStringLiteral("messages"));
    const QString other = folder.filePath(QStringLiteral("other"));
    QFile(messages).open(QIODevice::WriteOnly);
    QFile(other).open(QIODevice::WriteOnly);
    decoder.setStandardErrorFile(messages);
    if (GetParam().stream != JournalStream::None)
        environment.insert(QStringLiteral("JOURNAL_STREAM"),
                           deviceAndInode(GetParam().stream == JournalStream::StandardError ? messages : other));
    start();
    ASSERT_TRUE(server.Accept());
    server.Drop();
    const auto told = [&messages] {
        QFile file(messages);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(runEventLoopUntil([&] { return told().contains("connecting again"); }, PATIENCE_MS)) << told().toStdString();
    end();

    const QList<QByteArray> lines = told().split('\n');
    EXPECT_EQ(lines[0], GetParam().connected + address);
    EXPECT_TRUE(lines[1].startsWith(GetParam().dropped + address + " ended: ")) << lines[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    StandardErrors, JournalPriorities,
    ::testing::Values(
        JournalCase{"TheJournal", JournalStream::StandardError, "<6>vornak-decode: connected to ", "<4>vornak-decode: connection to "},
        JournalCase{"AnotherFileNamedAsTheJournal", JournalStream::AnotherFile, "vornak-decode: connected to ",
                    "vornak-decode: connection to "},
        JournalCase{"NoJournal", JournalStream::None, "vornak-decode: connected to ", "vornak-decode: connection to "}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
