#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/BeaconDecoder.h"
#include "core/Telemetry.h"
#include "sources/QuietHost.h"
#include "sources/SatnogsImport.h"
#include "support/Beacons.h"
#include "support/RecordingHost.h"

namespace {

// A beacon told apart by its field 0 (frame byte 36, shown as a plain number).
Beacon taggedBeacon(std::uint8_t tag)
{
    return makeBeacon({{36, tag}, {20, std::uint8_t(tag ^ 0x5A)}, {57, std::uint8_t(tag + 1)}});
}

QByteArray rxTime(int second)
{
    return QStringLiteral("2022-01-26 19:39:%1").arg(second, 2, 10, QLatin1Char('0')).toLatin1();
}

QByteArray beaconLine(int second, std::uint8_t tag)
{
    return rxTime(second) + ',' + beaconHex(taggedBeacon(tag));
}

QByteArray joinLines(const QList<QByteArray>& lines, const QByteArray& end, bool finalEnd)
{
    QByteArray bytes = lines.join(end);
    if (finalEnd)
        bytes += end;
    return bytes;
}

struct Decoded {
    QString field0;
    QString rxTime;
    bool operator==(const Decoded&) const = default;
};

void PrintTo(const Decoded& d, std::ostream* os)
{
    *os << '{' << d.field0.toStdString() << ", " << d.rxTime.toStdString() << '}';
}

std::vector<Decoded> records(const Telemetry& telemetry)
{
    std::vector<Decoded> out;
    for (int n = 1; n <= telemetry.Store.RecordCount(); ++n) {
        const TlmRecord& r = telemetry.Store.Record(n);
        out.push_back({r.Values[0].toString(), r.RxTime});
    }
    return out;
}

Decoded expected(int second, std::uint8_t tag)
{
    return {QString::number(tag), QString::fromLatin1(rxTime(second))};
}

class SatnogsImport : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("export.csv"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void importBytes(const QByteArray& bytes) { ImportSatnogsCsv(write(bytes), telemetry, host); }

    QTemporaryDir dir;
    Telemetry telemetry{pointLocale()};
    RecordingHost host;
};

struct LineEndCase {
    const char* name;
    const char* end;
    bool finalEnd;
    friend void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
};

class SatnogsLineEnds : public SatnogsImport, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(SatnogsLineEnds, EveryLineBecomesARecordFromTheLastLineToTheFirst)
{
    const LineEndCase& c = GetParam();
    importBytes(joinLines({beaconLine(1, 10), beaconLine(2, 20), beaconLine(3, 30)}, c.end,
                          c.finalEnd));

    EXPECT_EQ(records(telemetry),
              (std::vector<Decoded>{expected(3, 30), expected(2, 20), expected(1, 10)}));
    EXPECT_EQ(host.decoded, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(host.log, (QStringList{"records from SatNOGS: 3", "after removing duplicates: 3",
                                     "2022-01-26 19:39:03 | 58", "2022-01-26 19:39:02 | 58",
                                     "2022-01-26 19:39:01 | 58"}));
    EXPECT_EQ(host.calls.mid(0, 2), (QStringList{"SetBusy(true)", "Yield"}));
    EXPECT_EQ(host.calls.mid(host.calls.size() - 2),
              (QStringList{"SetBusy(false)", "SelectFirstField"}));
    EXPECT_EQ(host.selectFirstFieldCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SatnogsLineEnds,
    ::testing::Values(LineEndCase{"CrLf", "\r\n", true}, LineEndCase{"CrLfUnterminated", "\r\n", false},
                      LineEndCase{"Lf", "\n", true}, LineEndCase{"LfUnterminated", "\n", false},
                      LineEndCase{"BlankLinesBetween", "\r\n\n\r\n", true}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

TEST_F(SatnogsImport, DecodesTheSameFramesAsTheDecoderGivenTheBeaconDirectly)
{
    const Beacon beacon = taggedBeacon(77);
    importBytes(rxTime(5) + ',' + beaconHex(beacon).toLower() + "\r\n");

    Telemetry direct(pointLocale());
    storeBeacon(direct, beacon);
    DecodeBeacon(direct);
    ASSERT_EQ(telemetry.Store.RecordCount(), 1);
    for (int k = 0; k < FIELD_COUNT; ++k)
        EXPECT_EQ(telemetry.Store.Record(1).Values[k], direct.Store.Record(1).Values[k]) << k;
    EXPECT_EQ(telemetry.Store.Record(1).ObcTime, direct.Store.Record(1).ObcTime);
}

TEST_F(SatnogsImport, ReadOnlyLfFileImportsAndStaysUntouched)
{
    const QByteArray bytes = joinLines({beaconLine(1, 10), beaconLine(2, 20)}, "\n", true);
    const QString path = write(bytes);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    const QFile::Permissions before = QFile::permissions(path);

    ImportSatnogsCsv(path, telemetry, host);

    EXPECT_EQ(records(telemetry), (std::vector<Decoded>{expected(2, 20), expected(1, 10)}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(QFile::permissions(path), before);
}

// Writes into a pipe from a thread of its own, as another program would, and closes it: the
// reader sees the end only then.
class PipeWriter {
public:
    // Into the FIFO at `path`, once a reader opens it.
    PipeWriter(const QString& path, QByteArray bytes)
        : fifo_(QFile::encodeName(path)),
          thread_([this, bytes] { writeAndClose(::open(fifo_.constData(), O_WRONLY), bytes); })
    {
    }
    // Into the pipe's end `fd`.
    PipeWriter(int fd, QByteArray bytes) : thread_([fd, bytes] { writeAndClose(fd, bytes); }) {}
    ~PipeWriter()
    {
        // A FIFO that no reader opened would hold the writer for ever.
        const int release = fifo_.isEmpty() ? -1 : ::open(fifo_.constData(), O_RDONLY | O_NONBLOCK);
        thread_.join();
        if (release >= 0)
            ::close(release);
    }

private:
    static void writeAndClose(int fd, const QByteArray& bytes)
    {
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);  // a reader gone early fails the write only
        for (qsizetype at = 0; fd >= 0 && at < bytes.size();) {
            const ssize_t written = ::write(fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
            if (written <= 0)
                break;
            at += written;
        }
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray fifo_;
    std::thread thread_;
};

// A pipe or FIFO says its size is 0 and has no end to read back from: it is read whole, and
// gives the records that the same bytes in a file give.
TEST_F(SatnogsImport, APipeOrAFifoGivesTheRecordsOfTheSameBytesInAFile)
{
    QList<QByteArray> lines;
    for (int n = 0; n < 1500; ++n)  // more than a pipe holds, and more than one read
        lines << beaconLine(n % 60, std::uint8_t(n));
    const QByteArray bytes = joinLines(lines, "\r\n", true);
    importBytes(bytes);
    ASSERT_EQ(host.decoded.size(), 1500u);

    const auto importPipe = [&](const QString& path) {
        Telemetry piped(pointLocale());
        RecordingHost pipeHost;
        EXPECT_EQ(ImportSatnogsCsv(path, piped, pipeHost), QString());
        EXPECT_EQ(pipeHost.decoded, host.decoded);
        EXPECT_EQ(records(piped), records(telemetry));
    };
    {
        SCOPED_TRACE("a FIFO named like an export");
        const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        PipeWriter writer(fifo, bytes);
        importPipe(fifo);
    }
    {
        SCOPED_TRACE("a pipe as /dev/fd/N, as a shell's <(...) names it");
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        PipeWriter writer(ends[1], bytes);
        importPipe(QStringLiteral("/dev/fd/%1").arg(ends[0]));
        ::close(ends[0]);
    }
}

struct RepeatCase {
    const char* name;
    QList<QByteArray> lines;
    std::vector<Decoded> records;
    int kept;
    friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
};

class SatnogsRepeats : public SatnogsImport, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(SatnogsRepeats, OnlyNeighboursAreRepeats)
{
    const RepeatCase& c = GetParam();
    importBytes(c.lines.join("\r\n"));

    EXPECT_EQ(records(telemetry), c.records);
    ASSERT_GE(host.log.size(), 2);
    EXPECT_EQ(host.log[0], QStringLiteral("records from SatNOGS: %1").arg(c.lines.size()));
    EXPECT_EQ(host.log[1], QStringLiteral("after removing duplicates: %1").arg(c.kept));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SatnogsRepeats,
    ::testing::Values(
        RepeatCase{"InARow", {beaconLine(1, 10), beaconLine(1, 10), beaconLine(2, 20)},
                   {expected(2, 20), expected(1, 10)}, 2},
        RepeatCase{"Apart", {beaconLine(1, 10), beaconLine(2, 20), beaconLine(1, 10)},
                   {expected(1, 10), expected(2, 20), expected(1, 10)}, 3},
        RepeatCase{"LastTwoEqual", {beaconLine(1, 10), beaconLine(2, 20), beaconLine(2, 20)},
                   {expected(2, 20), expected(1, 10)}, 2},
        RepeatCase{"LetterCaseCounts",
                   {beaconLine(1, 10), rxTime(1) + ',' + beaconHex(taggedBeacon(10)).toLower()},
                   {expected(1, 10), expected(1, 10)}, 2}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return info.param.name; });

TEST_F(SatnogsImport, EqualLinesWithDifferentLineEndsAreRepeats)
{
    importBytes(beaconLine(1, 10) + "\r\n" + beaconLine(1, 10) + "\n" + beaconLine(1, 10));
    EXPECT_EQ(records(telemetry), (std::vector<Decoded>{expected(1, 10)}));
}

struct LengthCase {
    const char* name;
    QByteArray line;
    int bytes;
    bool decoded;
    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class SatnogsLineLengths : public SatnogsImport, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(SatnogsLineLengths, OnlyFiftyEightBytesGiveARecord)
{
    const LengthCase& c = GetParam();
    telemetry.RxTimeText = QStringLiteral("before");
    importBytes(c.line + "\r\n");

    const QString rx = QString::fromLatin1(c.line.left(19));
    EXPECT_EQ(telemetry.RxTimeText, rx);
    EXPECT_EQ(host.log.value(2), rx + " | " + QString::number(c.bytes));
    EXPECT_EQ(telemetry.Store.RecordCount(), c.decoded ? 1 : 0);
    if (c.decoded) {
        EXPECT_EQ(telemetry.Store.Record(1).RxTime, rx);
    }
}

QByteArray hexLine(int hexLength)
{
    return (rxTime(7) + '|' + beaconHex(taggedBeacon(1)) + "ABCDEF").left(20 + hexLength);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SatnogsLineLengths,
    ::testing::Values(LengthCase{"Hex116", hexLine(116), 58, true},
                      LengthCase{"Hex114", hexLine(114), 57, false},
                      LengthCase{"Hex118", hexLine(118), 59, false},
                      LengthCase{"Hex115OddLastDigitIsAByte", hexLine(115), 58, true},
                      LengthCase{"Hex117", hexLine(117), 59, false},
                      LengthCase{"ShorterThanTime", "2022-01-26", 0, false},
                      LengthCase{"TimeAndSeparatorOnly", rxTime(7) + ',', 0, false},
                      LengthCase{"OneHexDigit", rxTime(7) + ",A", 1, false},
                      LengthCase{"HeaderLine", "timestamp|frame", 0, false},
                      LengthCase{"Latin1Time", "2022-01-26 19:39:\xE9\xFF,00", 1, false}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST_F(SatnogsImport, HeaderLineAboveTheFramesGivesNoRecord)
{
    importBytes("timestamp|frame\r\n" + beaconLine(1, 10) + "\r\n");
    EXPECT_EQ(records(telemetry), (std::vector<Decoded>{expected(1, 10)}));
    EXPECT_EQ(host.log.mid(0, 2),
              (QStringList{"records from SatNOGS: 2", "after removing duplicates: 2"}));
}

TEST_F(SatnogsImport, EmptyOrMissingFileLogsZeroAndStillSelectsTheFirstField)
{
    for (const QString& path : {write(""), write("\r\n\n\r\n", "blank.csv"),
                                dir.filePath(QStringLiteral("missing.csv"))}) {
        SCOPED_TRACE(path.toStdString());
        Telemetry fresh(pointLocale());
        fresh.RxTimeText = QStringLiteral("before");
        RecordingHost fileHost;
        ImportSatnogsCsv(path, fresh, fileHost);
        EXPECT_EQ(fileHost.log,
                  (QStringList{"records from SatNOGS: 0", "after removing duplicates: 0"}));
        EXPECT_EQ(fresh.Store.RecordCount(), 0);
        EXPECT_EQ(fresh.RxTimeText, QStringLiteral("before"));
        EXPECT_EQ(fileHost.calls, (QStringList{"SetBusy(true)", "Yield", "AppendLog", "AppendLog",
                                               "SetBusy(false)", "SelectFirstField"}));
    }
}

TEST_F(SatnogsImport, ShowsProgressAndYieldsEveryHundredLinesCountingDown)
{
    QList<QByteArray> lines;
    for (int i = 0; i < 250; ++i)
        lines.append(beaconLine(i % 60, std::uint8_t(i)));
    importBytes(joinLines(lines, "\r\n", true));

    EXPECT_EQ(host.progress, (QStringList{"200", "100"}));
    EXPECT_EQ(host.yieldCount, 3);
    // Lines 250..201 are handled before the first progress, 200..101 before the second.
    const qsizetype at200 = host.calls.indexOf(QStringLiteral("SetProgress"));
    const qsizetype at100 = host.calls.indexOf(QStringLiteral("SetProgress"), at200 + 1);
    EXPECT_EQ(host.calls.mid(at200 - 1, 3),
              (QStringList{"RecordDecoded(50)", "SetProgress", "Yield"}));
    EXPECT_EQ(host.calls.mid(at100 - 1, 3),
              (QStringList{"RecordDecoded(150)", "SetProgress", "Yield"}));
    EXPECT_EQ(telemetry.Store.RecordCount(), 250);
    EXPECT_EQ(telemetry.Store.Record(1).Values[0], QStringLiteral("249"));
}

TEST_F(SatnogsImport, FillsFrameBytesFromIndexOneAndDropsBytesBeyondTheBuffer)
{
    telemetry.FrameBytes.Store(0, 0xC0);
    QByteArray longHex;
    for (int k = 1; k <= 300; ++k)
        longHex += QByteArray::number(k % 256, 16).rightJustified(2, '0');
    // Handled last to first: the long line fills 1..255, then the short line only 1..2.
    importBytes(rxTime(1) + ",ABCD\r\n" + rxTime(2) + ',' + longHex + "\r\n");

    EXPECT_EQ(host.log.mid(2), (QStringList{QString::fromLatin1(rxTime(2)) + " | 300",
                                            QString::fromLatin1(rxTime(1)) + " | 2"}));
    EXPECT_EQ(telemetry.FrameBytes.GetByte(0), 0xC0);
    EXPECT_EQ(telemetry.FrameBytes.GetByte(1), 0xAB);
    EXPECT_EQ(telemetry.FrameBytes.GetByte(2), 0xCD);
    EXPECT_EQ(telemetry.FrameBytes.GetByte(3), 3);
    EXPECT_EQ(telemetry.FrameBytes.GetByte(255), 255);
}

TEST_F(SatnogsImport, NonHexPairsStillCountAsBytes)
{
    QByteArray hex = beaconHex(taggedBeacon(10));
    hex.replace(2 * 35, 2, "Z9");   // frame byte 36, field 0
    importBytes(rxTime(1) + ',' + hex);
    ASSERT_EQ(telemetry.Store.RecordCount(), 1);
    EXPECT_EQ(telemetry.Store.Record(1).Values[0], QStringLiteral("0"));
}

// A window whose decoder listener hears each frame before the source reports the record.
class ListeningHost : public QuietHost, public BeaconListener {
public:
    BeaconListener* Listener() override { return this; }
    void ShowFrameAddress(const QString& label) override { events << "address " + label; }
    void RecordCountChanged(int count) override { events << "count " + QString::number(count); }
    void RecordDecoded(int n) override { events << "decoded " + QString::number(n); }
    void SelectFirstField() override { events << "select field 0"; }

    QStringList events;
};

TEST_F(SatnogsImport, BytesReachTheWindowsListener)
{
    ListeningHost listening;
    ImportSatnogsBytes(beaconLine(1, 10) + "\n" + beaconLine(2, 20), telemetry, listening);
    EXPECT_EQ(listening.events,
              (QStringList{"address VORNAK-1->CQ", "count 1", "decoded 1", "address VORNAK-1->CQ",
                           "count 2", "decoded 2", "select field 0"}));
    EXPECT_EQ(records(telemetry), (std::vector<Decoded>{expected(2, 20), expected(1, 10)}));
}

// A line equal to the one before it in the file gives no record; equal lines apart, and
// lines that differ in one character (a letter's case, the separator), each give one.
TEST(SatnogsRepeats, LeaveOutEveryLineEqualToTheOneBeforeIt)
{
    const std::map<char, std::pair<QByteArray, Decoded>> lines = {
        {'a', {beaconLine(1, 1), expected(1, 1)}},
        {'b', {beaconLine(2, 2), expected(2, 2)}},
        {'A', {rxTime(1) + ',' + beaconHex(taggedBeacon(1)).toLower(), expected(1, 1)}},
        {'s', {rxTime(1) + ';' + beaconHex(taggedBeacon(1)), expected(1, 1)}},
    };
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"a", "a"}, {"aaa", "a"}, {"aabba", "aba"}, {"aAs", "aAs"}, {"abab", "abab"},
    };
    for (const auto& [file, kept] : cases) {
        QList<QByteArray> fileLines;
        for (const char* c = file; *c; ++c)
            fileLines << lines.at(*c).first;
        std::vector<Decoded> want;
        for (const char* c = kept + std::strlen(kept); c != kept; --c)
            want.push_back(lines.at(c[-1]).second);
        Telemetry telemetry(pointLocale());
        QuietHost host;
        ImportSatnogsBytes(joinLines(fileLines, "\r\n", true), telemetry, host);
        EXPECT_EQ(records(telemetry), want) << file;
    }
}

} // namespace
