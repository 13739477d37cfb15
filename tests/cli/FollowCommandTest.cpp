/*
 * Runs the vornak-decode program against a loopback KISS server and reads its semicolon-separated
 * table from standard output while it grows. Each test starts the decoder with start(), has the
 * server accept and send beacon frames, and polls records() through the event loop. end() sends
 * SIGTERM and collects standard error into messages for the checks. The table buffer keeps growing
 * across calls, so records() returns every record line since the start, not only the new ones.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "sources/KissFileImport.h"
#include "support/EventLoop.h"
#include "support/LoopbackKissServer.h"
#include "support/RecordingSink.h"
#include "support/RunBeacons.h"

namespace {

// vornak-decode --connect to a loopback server, its table read as it comes.
class FollowCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsListening());
        // The port must be read before start(), because the decoder's --connect address is built
        // from it.
        port = server.Port();
    }

    void start(QStringList extra = {})
    {
        decoder.start(QStringLiteral(VORNAK_DECODE),
                      QStringList{"--connect", QStringLiteral("127.0.0.1:%1").arg(port)} + extra);
        ASSERT_TRUE(decoder.waitForStarted());
    }

    // The table's record lines so far.
    QList<QByteArray> records()
    {
        table += decoder.readAllStandardOutput();
        // Splitting "h\r\nr1\r\nr" gives h, r1 and r. The last piece is a line still arriving, or
        // empty once the output ends with a line end, so it is dropped. Lines keep their trailing
        // \r.
        QList<QByteArray> lines = table.split('\n');
        lines.removeLast();  // after the last line end
        // With no output yet there is no header to drop.
        if (!lines.isEmpty())
            lines.removeFirst();  // the header
        return lines;
    }

    bool waitForRecords(int count)
    {
        // Only whole lines count, so a record still half written does not reach count.
        return runEventLoopUntil([&] { return records().size() >= count; }, PATIENCE_MS);
    }

    // The on-board clock cell (the record's number here) of every record line.
    std::vector<int> numbersOf(const QList<QByteArray>& lines) const
    {
        std::vector<int> numbers;
        for (const QByteArray& line : lines)
            numbers.push_back(line.split(';').value(1).toInt());
        return numbers;
    }

    void end()
    {
        // QProcess::terminate sends SIGTERM. Afterwards messages holds everything the decoder
        // wrote to standard error.
        decoder.terminate();
        ASSERT_TRUE(decoder.waitForFinished(PATIENCE_MS));
        messages = decoder.readAllStandardError();
    }

    LoopbackKissServer server;
    quint16 port = 0;
    QProcess decoder;
    QByteArray table;
    QByteArray messages;
};

// These are the expected cell values for records first..last, each n modulo 3. For example,
// numbered(1, 7) is 1, 2, 0, 1, 2, 0, 1.
std::vector<int> numbered(int first, int last)
{
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.push_back(n % 3);
    return numbers;
}

TEST_F(FollowCommand, FramesCutAnywhereAreDecodedOnceEachAsTheyArrive)
{
    start();
    ASSERT_TRUE(server.Accept());
    const QByteArray stream = runKissBeacons(1, 61);
    // Frame n is cut n bytes into itself: every position of a frame is a cut once.
    qsizetype at = 0;
    // Frame 3 goes out as its first 3 bytes and then its other frame - 3 bytes. at then moves past
    // the whole frame, so the next cut is measured from the next frame's first byte.
    for (int n = 1; n <= 61; ++n) {
        const qsizetype frame = kissBeacon(runBeacon(n)).size();
        server.Send(stream.mid(at, n));
        ASSERT_TRUE(server.WaitWritten());
        server.Send(stream.mid(at + n, frame - n));
        ASSERT_TRUE(server.WaitWritten());
        at += frame;
        // The records must already be there while frames are still to come, which shows output is
        // not held back until the connection ends.
        if (n % 20 == 0) {
            ASSERT_TRUE(waitForRecords(n)) << "record " << n << " written as it arrived";
        }
    }
    ASSERT_TRUE(waitForRecords(61));
    end();
    EXPECT_EQ(decoder.exitCode(), 0) << messages.toStdString();
    EXPECT_EQ(numbersOf(records()), numbered(1, 61));
}

TEST_F(FollowCommand, ADropIsFollowedByANewConnectionAndNoRecordTwice)
{
    start();
    ASSERT_TRUE(server.Accept());
    server.Send(runKissBeacons(1, 3) + kissBeacon(runBeacon(4)).left(20));  // the last frame cut short by the drop
    ASSERT_TRUE(server.WaitWritten());
    ASSERT_TRUE(waitForRecords(3));
    server.Drop();
    ASSERT_TRUE(server.Accept()) << "connected again after the drop";
    server.Send(runKissBeacons(5, 7));
    ASSERT_TRUE(waitForRecords(6));
    end();
    // Beacons 1 to 3 give 1, 2, 0 and beacons 5 to 7 give 2, 0, 1. The 20 bytes of beacon 4 left
    // by the drop yield no record on either connection.
    EXPECT_EQ(numbersOf(records()), (std::vector<int>{1, 2, 0, 2, 0, 1}));
    EXPECT_TRUE(messages.contains("connecting again in 1 s")) << messages.toStdString();
}

TEST_F(FollowCommand, ARefusedConnectionIsTriedAgainUntilTheServerAccepts)
{
    server.Close();
    start();
    QByteArray told;
    // told accumulates all of standard error read so far, so the text is found even when it
    // arrives over several reads.
    ASSERT_TRUE(runEventLoopUntil([&] { return (told += decoder.readAllStandardError()).contains("refused"); }, PATIENCE_MS))
        << told.toStdString();
    // The server listens again on the same port the decoder keeps trying.
    ASSERT_TRUE(server.Listen(port));
    ASSERT_TRUE(server.Accept());
    server.Send(runKissBeacons(1, 2));
    ASSERT_TRUE(waitForRecords(2));
    end();
    EXPECT_EQ(decoder.exitCode(), 0) << messages.toStdString();
}

TEST_F(FollowCommand, OnceEndsAtTheFirstDropWithStatusOne)
{
    start({"--once"});
    ASSERT_TRUE(server.Accept());
    server.Send(runKissBeacons(1, 2));
    ASSERT_TRUE(waitForRecords(2));
    server.Drop();
    ASSERT_TRUE(decoder.waitForFinished(PATIENCE_MS));
    EXPECT_EQ(decoder.exitStatus(), QProcess::NormalExit);
    // With --once a drop ends the run with a normal exit and status 1, not a crash.
    EXPECT_EQ(decoder.exitCode(), 1);
    EXPECT_EQ(records().size(), 2);
}

// SIGTERM in the middle of a burst: every record line and every daily-log entry whole,
// one entry for each record, and status 0.
TEST_F(FollowCommand, SigtermInABurstEndsCleanly)
{
    QTemporaryDir logs;
    start({"--daily-log", logs.path()});
    ASSERT_TRUE(server.Accept());
    server.Send(runKissBeacons(1, 20000));
    // Waiting for only 100 of the 20000 records makes SIGTERM arrive while frames are still being
    // decoded.
    ASSERT_TRUE(waitForRecords(100));
    end();
    EXPECT_EQ(decoder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(decoder.exitCode(), 0) << messages.toStdString();

    const QList<QByteArray> lines = records();
    ASSERT_LT(lines.size(), 20000) << "the burst was still arriving";
    // The table ends with a whole line, so the signal did not cut the last record off.
    EXPECT_TRUE(table.endsWith("\r\n"));
    for (const QByteArray& line : lines)
        ASSERT_EQ(line.count(';'), 68) << line.toStdString();
    // The records must be numbered 1..N in order, so none is missing or repeated before the stop.
    EXPECT_EQ(numbersOf(lines), numbered(1, static_cast<int>(lines.size())));

    RecordPipeline reread;
    RecordingSink logged;
    reread.AddSink(logged);
    // Each *_vornak.kss file is imported in name order, and the daily log must hold exactly as
    // many entries as the table has lines.
    for (const QString& name : QDir(logs.path()).entryList({QStringLiteral("*_vornak.kss")}, QDir::Files, QDir::Name))
        ImportKissFile(QDir(logs.path()).filePath(name), reread, pointLocale());
    EXPECT_EQ(static_cast<qsizetype>(logged.records.size()), lines.size());
}

} // namespace
