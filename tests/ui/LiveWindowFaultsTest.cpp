#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "sources/KissFileImport.h"
#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"
#include "support/EventLoop.h"
#include "support/LoopbackKissServer.h"
#include "support/ManualClock.h"
#include "support/RunBeacons.h"
#include "ui/StateLamp.h"
#include "WindowFixture.h"

namespace {

constexpr int FLOOD_FRAMES = 6000;

QByteArray flood()
{
    return runKissBeacons(1, FLOOD_FRAMES);
}

// The records of beacons 1..count decoded one after the other, as a store that keeps
// the newest ones holds them.
class Reference {
public:
    explicit Reference(int count)
    {
        for (int n = 1; n <= count; ++n)
            expected_.Take(recordOf(runBeacon(n)));
    }
    // Empty when the stores agree; otherwise the first record that differs.
    QString Differences(const TlmStore& store) const
    {
        if (store.RecordCount() != expected_.RecordCount() || store.DroppedCount() != expected_.DroppedCount())
            return QStringLiteral("%1 records, %2 dropped").arg(store.RecordCount()).arg(store.DroppedCount());
        for (int k = 1; k <= store.RecordCount(); ++k) {
            if (store.Record(k).frame != expected_.Record(k).frame)
                return QStringLiteral("record %1").arg(k);
        }
        return {};
    }

private:
    TlmStore expected_;
};

// Qt's warnings while it lives, such as a read from a socket that is no longer open.
class WarningLog {
public:
    WarningLog() : previous_(qInstallMessageHandler(&WarningLog::handle)) { current_ = this; }
    ~WarningLog()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }

    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            current_->warnings << message;
    }

    QtMessageHandler previous_;
    static inline WarningLog* current_ = nullptr;
};

// A window ticked to a loopback KISS server.
class LiveWindowFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        tcpClient()->click();
        ASSERT_TRUE(server.Accept());
    }

    QCheckBox* tcpClient() const { return f.child<QCheckBox>("liveClientBox"); }
    QString connectionText() const { return f.child<QLabel>("connectionLabel")->text(); }
    const TlmStore& store() const { return f.window->Store(); }
    int received() const { return store().RecordCount() + static_cast<int>(store().DroppedCount()); }

    // Every daily log of the run, read back in date order into one store.
    void readDailyLogs(TlmStore& into) const
    {
        QDir folder(f.folder.path());
        RecordPipeline pipeline;
        pipeline.AddSink(into);
        for (const QString& name : folder.entryList({QStringLiteral("*_vornak.kss")}, QDir::Files, QDir::Name))
            ImportKissFile(folder.filePath(name), pipeline, pointLocale());
    }

    QByteArray dailyLogBytes() const
    {
        QByteArray bytes;
        QDir folder(f.folder.path());
        for (const QString& name : folder.entryList({QStringLiteral("*_vornak.kss")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    }

    LoopbackKissServer server;
    WindowFixture f{server.ConfIni()};
};

// The server sends a burst far faster than the window can take it. The event loop must
// keep turning meanwhile (a turn handles a few read chunks at most, however fast or busy
// the machine), and no frame may be lost.
TEST_F(LiveWindowFaults, AFloodKeepsTheEventLoopTurningAndLosesNoFrame)
{
    f.window->show();
    std::vector<int> receivedAtTurn;
    QTimer everyTurn;
    everyTurn.setInterval(0);
    QObject::connect(&everyTurn, &QTimer::timeout, [&] { receivedAtTurn.push_back(received()); });
    everyTurn.start();
    server.Send(flood());
    ASSERT_TRUE(runEventLoopUntil([&] { return received() == FLOOD_FRAMES; }, 240000)) << received();
    everyTurn.stop();

    receivedAtTurn.push_back(received());
    int mostInOneTurn = receivedAtTurn.front();
    for (std::size_t i = 1; i < receivedAtTurn.size(); ++i)
        mostInOneTurn = std::max(mostInOneTurn, receivedAtTurn[i] - receivedAtTurn[i - 1]);
    const int framesPerChunk = static_cast<int>(LiveReception::READ_CHUNK / kissBeacon(runBeacon(1)).size()) + 1;
    RecordProperty("turns", static_cast<int>(receivedAtTurn.size()));
    RecordProperty("most_frames_in_one_turn", mostInOneTurn);
    EXPECT_LE(mostInOneTurn, 4 * framesPerChunk) << "frames handled without the event loop turning";

    const Reference sent(FLOOD_FRAMES);
    EXPECT_EQ(sent.Differences(store()), QString()) << "the store keeps the newest records";
    TlmStore logged;
    readDailyLogs(logged);
    EXPECT_EQ(sent.Differences(logged), QString()) << "the daily log holds every frame";
}

// Unticked in the middle of a burst: what came stays, the rest is ignored.
TEST_F(LiveWindowFaults, UntickingWhileFramesArriveKeepsWhatCameAndIgnoresTheRest)
{
    server.Send(flood());
    ASSERT_TRUE(runEventLoopUntil([&] { return received() >= 50; }, 60000));
    const WarningLog log;
    tcpClient()->click();
    const int kept = received();
    ASSERT_LT(kept, FLOOD_FRAMES) << "the burst was still arriving";
    const QByteArray logged = dailyLogBytes();

    // Once the server has seen the connection end, nothing more can be on its way.
    ASSERT_TRUE(runEventLoopUntil([&] { return server.PeerGone(); }, PATIENCE_MS));
    EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join(u'\n').toStdString();
    EXPECT_EQ(received(), kept);
    EXPECT_EQ(dailyLogBytes(), logged);
    EXPECT_EQ(Reference(kept).Differences(store()), QString());
    EXPECT_EQ(connectionText(), QStringLiteral("Closed"));
    EXPECT_EQ(f.child<StateLamp>("connectionLight")->FillColor(), QColor(192, 192, 192));

    // Ticked again, the box starts afresh.
    tcpClient()->click();
    ASSERT_TRUE(server.Accept());
    EXPECT_EQ(store().RecordCount(), 0);
    server.Send(kissBeacon(runBeacon(1)));
    ASSERT_TRUE(runEventLoopUntil([&] { return store().RecordCount() == 1; }, PATIENCE_MS));
    EXPECT_EQ(Reference(1).Differences(store()), QString());
}

// Closing the window while frames arrive: every daily-log entry written is whole, and
// nothing of the window is used once it is gone.
TEST_F(LiveWindowFaults, ClosingTheWindowWhileFramesArriveLeavesWholeLogEntries)
{
    server.Send(flood());
    ASSERT_TRUE(runEventLoopUntil([&] { return received() >= 50; }, PATIENCE_MS));
    const int decoded = received();
    f.window->close();
    f.window.reset();
    ASSERT_TRUE(runEventLoopUntil([&] { return server.PeerGone(); }, PATIENCE_MS));

    qsizetype entryBytes = 0;
    for (int n = 1; n <= decoded; ++n)
        entryBytes += 30 + kissBeacon(runBeacon(n)).size();
    EXPECT_EQ(dailyLogBytes().size(), entryBytes) << "whole entries, one for each decoded frame";
    TlmStore logged;
    readDailyLogs(logged);
    EXPECT_EQ(logged.RecordCount(), decoded);
    EXPECT_EQ(Reference(decoded).Differences(logged), QString());
}

// A name with an empty label fails in the machine's own resolver, before any name server.
TEST(LiveWindowHost, AHostThatCannotBeResolvedShowsErrorUntilUnticked)
{
    ManualClock clock;
    WindowFixture f("TCP_SERVER=vornak..ground-station\r\nTCP_PORT=8001\r\nRECONNECT=NO\r\n", pointLocale(), clock);
    auto* box = f.child<QCheckBox>("liveClientBox");
    auto* label = f.child<QLabel>("connectionLabel");
    box->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->text() == QStringLiteral("Error"); }, 30000)) << label->text().toStdString();
    EXPECT_EQ(f.child<StateLamp>("connectionLight")->FillColor(), QColor(255, 0, 0));
    clock.Advance(3600 * 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), QStringLiteral("Error")) << "no attempt of its own to connect again";
    EXPECT_EQ(f.window->Store().RecordCount(), 0);
    EXPECT_TRUE(QDir(f.folder.path()).entryList({QStringLiteral("*_vornak.kss")}).isEmpty());

    box->click();
    EXPECT_EQ(label->text(), QStringLiteral("Closed"));
    EXPECT_EQ(f.window->Live().Client().State(), KissTcpClient::Closed);
}

} // namespace
