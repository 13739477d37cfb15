#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "sources/KissFileImport.h"
#include "support/EventLoop.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"
#include "support/LoopbackKissServer.h"
#include "support/RecordingSink.h"
#include "support/SmallDisk.h"

namespace {

// The records of an output with their reception time taken off, so that they compare with
// the same frames decoded at another time. A line that is not a whole record fails the test.
QList<QByteArray> recordsWithoutTime(const QByteArray& output, const QString& format)
{
    QList<QByteArray> lines = output.split('\n');
    EXPECT_TRUE(lines.back().isEmpty()) << "the output ends with a whole line";
    lines.removeLast();
    QList<QByteArray> records;
    for (const QByteArray& line : lines) {
        if (format == QLatin1String("csv")) {
            EXPECT_TRUE(line.endsWith('\r') && line.count(';') == 68) << line.toStdString();
            if (!line.startsWith("time;"))
                records << line.mid(line.indexOf(';'));
        } else {
            EXPECT_TRUE(QJsonDocument::fromJson(line).isObject()) << line.toStdString();
            records << line.mid(line.indexOf(",\""));
        }
    }
    return records;
}

// Beacons first..last of the run, decoded by vornak-decode from a KISS stream.
QList<QByteArray> expectedRecords(const QString& format, int first, int last)
{
    QProcess process;
    process.start(QStringLiteral(VORNAK_DECODE), {"--output-format", format, "-"});
    process.write(runKissBeacons(first, last));
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(PATIENCE_MS));
    return recordsWithoutTime(process.readAllStandardOutput(), format);
}

// vornak-decode --connect --once with a daily log, its output failing while it follows.
class FollowOutput : public ::testing::Test {
protected:
    void start(const QStringList& extra)
    {
        decoder.start(QStringLiteral(VORNAK_DECODE),
                      QStringList{"--connect", QStringLiteral("127.0.0.1:%1").arg(server.Port()), "--once",
                                  "--daily-log", logs.path()} + extra);
        ASSERT_TRUE(decoder.waitForStarted());
        ASSERT_TRUE(server.Accept());
    }

    void send(int first, int last)
    {
        server.Send(runKissBeacons(first, last));
        ASSERT_TRUE(server.WaitWritten());
    }

    bool told(const QByteArray& text)
    {
        return runEventLoopUntil([&] { return (messages += decoder.readAllStandardError()).contains(text); }, PATIENCE_MS);
    }

    bool logged(int beacons)
    {
        return runEventLoopUntil([&] {
            RecordPipeline reread;
            RecordingSink records;
            reread.AddSink(records);
            const QDir folder(logs.path());
            for (const QString& name : folder.entryList({QStringLiteral("*_vornak.kss")}, QDir::Files))
                ImportKissFile(folder.filePath(name), reread, pointLocale());
            return static_cast<int>(records.records.size()) == beacons;
        }, PATIENCE_MS);
    }

    // The server goes; with --once the decoder ends. Its status, -1 for a crash.
    int endAtTheDrop()
    {
        server.Drop();
        EXPECT_TRUE(decoder.waitForFinished(PATIENCE_MS));
        messages += decoder.readAllStandardError();
        return decoder.exitStatus() == QProcess::NormalExit ? decoder.exitCode() : -1;
    }

    LoopbackKissServer server;
    QTemporaryDir logs;
    QProcess decoder;
    QByteArray messages;
};

class FullOutputDisk : public FollowOutput, public ::testing::WithParamInterface<const char*> {};

// The output's disk fills while beacons arrive: the record that would not fit whole is cut
// back, that is said at once with the reason, the daily log and the following go on, each
// new record is tried and written again once there is room, and the run ends with status 1.
TEST_P(FullOutputDisk, LosesOnlyTheRecordsItCannotHoldSaysSoAtOnceAndGoesOn)
{
    const QString format = QString::fromLatin1(GetParam());
    SmallDisk disk(1 << 20);
    QTemporaryDir elsewhere;
    QString output;
    QByteArray earlier;  // what the output held before the run
    QByteArray reason;
    if (disk.IsMounted()) {
        output = disk.FilePath(QStringLiteral("out.") + format);
        reason = "No space left on device";
        start({"--output-format", format, "-o", output});
    } else {
        // A file that may grow by the first record and half the next one only.
        output = elsewhere.filePath(QStringLiteral("out.") + format);
        reason = "File too large";
        earlier = QByteArray(60000, '#') + '\n';
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
        file.close();
        const qint64 record = expectedRecords(format, 1, 1).front().size() + 40;
        FileSizeLimit limit(static_cast<rlim_t>(earlier.size() + record + record / 2));
        if (!limit.IsActive())
            GTEST_SKIP() << disk.Problem().toStdString() << "; and no file-size limit could be set";
        start({"--output-format", format, "-o", output});  // the decoder keeps the limit
    }
    const auto records = [&] { return recordsWithoutTime(contents(output).mid(earlier.size()), format); };

    send(1, 1);
    ASSERT_TRUE(runEventLoopUntil([&] { return records().size() == 1; }, PATIENCE_MS));
    if (disk.IsMounted())
        disk.Fill();
    send(2, 20);
    ASSERT_TRUE(logged(20)) << "the daily log goes on";
    ASSERT_TRUE(told("cannot write " + output.toUtf8() + ": " + reason)) << messages.toStdString();
    EXPECT_EQ(decoder.state(), QProcess::Running);
    const QList<QByteArray> held = records();
    ASSERT_LT(held.size(), 20);
    EXPECT_EQ(held, expectedRecords(format, 1, 19).first(held.size()));

    if (disk.IsMounted()) {
        disk.Free();
        send(21, 22);
        ASSERT_TRUE(runEventLoopUntil([&] { return records().size() == held.size() + 2; }, PATIENCE_MS));
        EXPECT_EQ(records(), held + expectedRecords(format, 21, 22));
        EXPECT_TRUE(told("writing " + output.toUtf8() + " again")) << messages.toStdString();
    }
    EXPECT_EQ(endAtTheDrop(), 1);
    EXPECT_TRUE(messages.contains("records could not be written to " + output.toUtf8())) << messages.toStdString();
}

INSTANTIATE_TEST_SUITE_P(OutputFormats, FullOutputDisk, ::testing::Values("csv", "jsonl"));

// Standard output's reader goes away: the failed write is told at once, the decoder is not
// ended by it, the daily log goes on, and the run ends with status 1.
TEST_F(FollowOutput, AClosedStandardOutputIsToldAndFollowingGoesOn)
{
    QProcess reader;  // takes the header and the first record, then goes
    decoder.setStandardOutputProcess(&reader);
    start({});
    reader.start(QStringLiteral("head"), {"-n", "2"});
    ASSERT_TRUE(reader.waitForStarted());
    send(1, 1);
    ASSERT_TRUE(reader.waitForFinished(PATIENCE_MS));
    EXPECT_EQ(reader.readAllStandardOutput().count('\n'), 2);

    send(2, 3);
    ASSERT_TRUE(told("cannot write standard output: Broken pipe")) << messages.toStdString();
    ASSERT_TRUE(logged(3));
    EXPECT_EQ(decoder.state(), QProcess::Running);
    EXPECT_EQ(endAtTheDrop(), 1);
}

} // namespace
