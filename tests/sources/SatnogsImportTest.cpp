/*
 * Tests SatnogsImport, which reads CSV-like lines of a 19-character receive time, a one-character
 * separator and frame hex. The lines are read from the last to the first, so records come out in
 * reverse file order and the carried reception ends as the first line's time. A line equal to the
 * one just before it gives no record, only hex that makes 58 bytes gives a beacon, and pipes or
 * FIFOs give the same records as files. Progress calls report bytes read from the end, and a false
 * answer stops the import. The fixture writes bytes to a temporary file and collects records in a
 * RecordingSink.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/FieldTexts.h"
#include "sources/SatnogsImport.h"
#include "support/Beacons.h"
#include "support/PipeWriter.h"
#include "support/RecordingSink.h"

namespace {

// A beacon told apart by its field 0 (frame byte 36, shown as a plain number).
Beacon taggedBeacon(std::uint8_t tag)
{
    // Bytes 20 and 57 are derived from the tag as well, so differently tagged beacons differ in
    // more than field 0.
    return makeBeacon({{36, tag}, {20, std::uint8_t(tag ^ 0x5A)}, {57, std::uint8_t(tag + 1)}});
}

QByteArray rxTime(int second)
{
    // Always 19 characters, with the second zero-padded, e.g. 7 gives "2022-01-26 19:39:07".
    return QStringLiteral("2022-01-26 19:39:%1").arg(second, 2, 10, QLatin1Char('0')).toLatin1();
}

QByteArray beaconLine(int second, std::uint8_t tag)
{
    return rxTime(second) + ',' + beaconHex(taggedBeacon(tag));
}

// finalEnd decides whether the last line is terminated too, so unterminated files can be tested.
QByteArray joinLines(const QList<QByteArray>& lines, const QByteArray& end, bool finalEnd)
{
    QByteArray bytes = lines.join(end);
    if (finalEnd)
        bytes += end;
    return bytes;
}

// The two things a test compares per record: the field 0 text and the reception text.
struct Decoded {
    QString field0;
    QString rxTime;
    bool operator==(const Decoded&) const = default;
};

// Lets GoogleTest print Decoded values when an expectation fails.
void PrintTo(const Decoded& d, std::ostream* os)
{
    *os << '{' << d.field0.toStdString() << ", " << d.rxTime.toStdString() << '}';
}

std::vector<Decoded> records(const RecordingSink& sink)
{
    // Built once and shared by every call.
    static const FieldTexts texts(pointLocale());
    std::vector<Decoded> out;
    for (const TelemetryRecord& r : sink.records)
        out.push_back({texts.Text(0, r).toString(), r.reception.text});
    return out;
}

Decoded expected(int second, std::uint8_t tag)
{
    return {QString::number(tag), QString::fromLatin1(rxTime(second))};
}

class SatnogsImport : public ::testing::Test {
protected:
    void SetUp() override { pipeline.AddSink(sink); }

    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("export.csv"))
    {
        const QString path = dir.filePath(name);
        // The QFile closes when this function returns, so the bytes are in the file before the
        // import reads it.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    void importBytes(const QByteArray& bytes, const Progress& progress = {})
    {
        // An empty returned text means the import succeeded.
        EXPECT_EQ(ImportSatnogsCsv(write(bytes), pipeline, progress), QString());
    }

    QTemporaryDir dir;
    // The starting reception "before" shows whether an import replaced the carried reception.
    RecordPipeline pipeline{Reception(QStringLiteral("before"))};
    RecordingSink sink;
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

    EXPECT_EQ(records(sink), (std::vector<Decoded>{expected(3, 30), expected(2, 20), expected(1, 10)}));
    // The first line is read last, so its time is the reception left carried.
    EXPECT_EQ(pipeline.Carried().text, QString::fromLatin1(rxTime(1)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SatnogsLineEnds,
    ::testing::Values(LineEndCase{"CrLf", "\r\n", true}, LineEndCase{"CrLfUnterminated", "\r\n", false},
                      LineEndCase{"Lf", "\n", true}, LineEndCase{"LfUnterminated", "\n", false},
                      LineEndCase{"BlankLinesBetween", "\r\n\n\r\n", true}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

// The line's hex, in either letter case, is the frame; its time is the reception, which
// tells no instant of its own.
TEST_F(SatnogsImport, ALineGivesItsFrameAndItsTime)
{
    const Beacon beacon = taggedBeacon(77);
    importBytes(rxTime(5) + ',' + beaconHex(beacon).toLower() + "\r\n");

    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0].frame, beacon);
    EXPECT_EQ(sink.records[0].reception.text, QString::fromLatin1(rxTime(5)));
    // A SatNOGS time gives no stored instant, yet Utc() still reads the text as 19:39:05 UTC.
    EXPECT_EQ(sink.records[0].reception.utcMs, std::nullopt);
    EXPECT_EQ(sink.records[0].reception.Utc(), QDateTime(QDate(2022, 1, 26), QTime(19, 39, 5), Qt::UTC));
}

TEST_F(SatnogsImport, ReadOnlyLfFileImportsAndStaysUntouched)
{
    const QByteArray bytes = joinLines({beaconLine(1, 10), beaconLine(2, 20)}, "\n", true);
    const QString path = write(bytes);
    // Read-only permissions show that the import needs no write access and changes nothing.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    const QFile::Permissions before = QFile::permissions(path);

    ImportSatnogsCsv(path, pipeline);

    EXPECT_EQ(records(sink), (std::vector<Decoded>{expected(2, 20), expected(1, 10)}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(QFile::permissions(path), before);
}

// A pipe or FIFO says its size is 0 and has no end to read back from: it is read whole, and
// gives the records that the same bytes in a file give.
TEST_F(SatnogsImport, APipeOrAFifoGivesTheRecordsOfTheSameBytesInAFile)
{
    QList<QByteArray> lines;
    // Each line is 19 + 1 + 116 + 2 = 138 bytes, so the 1500 lines make 207,000 bytes.
    for (int n = 0; n < 1500; ++n)  // more than a pipe holds, and more than one read
        lines << beaconLine(n % 60, std::uint8_t(n));
    const QByteArray bytes = joinLines(lines, "\r\n", true);
    importBytes(bytes);
    ASSERT_EQ(sink.records.size(), 1500u);

    const auto importPipe = [&](const QString& path) {
        RecordPipeline piped;
        RecordingSink pipedRecords;
        piped.AddSink(pipedRecords);
        EXPECT_EQ(ImportSatnogsCsv(path, piped), QString());
        // The pipe results must equal those of the regular-file import of the same bytes above.
        EXPECT_EQ(records(pipedRecords), records(sink));
    };
    {
        SCOPED_TRACE("a FIFO named like an export");
        const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
        // A named FIFO with a .csv name reports size 0, like the pipe below.
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        PipeWriter writer(fifo, bytes);
        importPipe(fifo);
    }
    {
        SCOPED_TRACE("a pipe as /dev/fd/N, as a shell's <(...) names it");
        int ends[2];
        // The read end is passed by its /dev/fd path, and only that end is closed here.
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
    friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
};

class SatnogsRepeats : public SatnogsImport, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(SatnogsRepeats, OnlyNeighboursAreRepeats)
{
    const RepeatCase& c = GetParam();
    // Joined without a final line end, so the last line is unterminated.
    importBytes(c.lines.join("\r\n"));
    EXPECT_EQ(records(sink), c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SatnogsRepeats,
    ::testing::Values(
        RepeatCase{"InARow", {beaconLine(1, 10), beaconLine(1, 10), beaconLine(2, 20)},
                   {expected(2, 20), expected(1, 10)}},
        RepeatCase{"Apart", {beaconLine(1, 10), beaconLine(2, 20), beaconLine(1, 10)},
                   {expected(1, 10), expected(2, 20), expected(1, 10)}},
        RepeatCase{"LastTwoEqual", {beaconLine(1, 10), beaconLine(2, 20), beaconLine(2, 20)},
                   {expected(2, 20), expected(1, 10)}},
        RepeatCase{"LetterCaseCounts",
                   {beaconLine(1, 10), rxTime(1) + ',' + beaconHex(taggedBeacon(10)).toLower()},
                   {expected(1, 10), expected(1, 10)}}),
    [](const ::testing::TestParamInfo<RepeatCase>& info) { return info.param.name; });

TEST_F(SatnogsImport, EqualLinesWithDifferentLineEndsAreRepeats)
{
    // Line ends are not part of the comparison: CRLF, LF and an unterminated last line all count
    // as the same line.
    importBytes(beaconLine(1, 10) + "\r\n" + beaconLine(1, 10) + "\n" + beaconLine(1, 10));
    EXPECT_EQ(records(sink), (std::vector<Decoded>{expected(1, 10)}));
}

struct LengthCase {
    const char* name;
    QByteArray line;
    bool decoded;
    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class SatnogsLineLengths : public SatnogsImport, public ::testing::WithParamInterface<LengthCase> {};

// Every line's time is the reception from there on, whether or not its frame is a beacon.
TEST_P(SatnogsLineLengths, OnlyFiftyEightBytesGiveARecord)
{
    const LengthCase& c = GetParam();
    importBytes(c.line + "\r\n");

    // The carried reception is the line's first 19 characters even when no record is made. For
    // "2022-01-26" it is the whole short line.
    const QString rx = QString::fromLatin1(c.line.left(19));
    EXPECT_EQ(pipeline.Carried().text, rx);
    ASSERT_EQ(sink.records.size(), c.decoded ? 1u : 0u);
    if (c.decoded) {
        EXPECT_EQ(sink.records[0].reception.text, rx);
    }
}

QByteArray hexLine(int hexLength)
{
    // 19 time characters and a '|' take 20 bytes, so left(20 + n) keeps exactly n hex digits;
    // "ABCDEF" supplies digits beyond 116.
    return (rxTime(7) + '|' + beaconHex(taggedBeacon(1)) + "ABCDEF").left(20 + hexLength);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SatnogsLineLengths,
    ::testing::Values(LengthCase{"Hex116", hexLine(116), true},
                      LengthCase{"Hex114", hexLine(114), false},
                      LengthCase{"Hex118", hexLine(118), false},
                      LengthCase{"Hex115OddLastDigitIsAByte", hexLine(115), true},
                      LengthCase{"Hex117", hexLine(117), false},
                      LengthCase{"ShorterThanTime", "2022-01-26", false},
                      LengthCase{"TimeAndSeparatorOnly", rxTime(7) + ',', false},
                      LengthCase{"OneHexDigit", rxTime(7) + ",A", false},
                      LengthCase{"HeaderLine", "timestamp|frame", false},
                      LengthCase{"Latin1Time", "2022-01-26 19:39:\xE9\xFF,00", false},
                      // Beyond the longest line read; its first 58 bytes are a beacon.
                      LengthCase{"Hex600", rxTime(7) + '|' + beaconHex(taggedBeacon(1)).repeated(6).left(600), false}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST_F(SatnogsImport, HeaderLineAboveTheFramesGivesNoRecord)
{
    // The header has no frame of 58 bytes, so only the beacon line gives a record.
    importBytes("timestamp|frame\r\n" + beaconLine(1, 10) + "\r\n");
    EXPECT_EQ(records(sink), (std::vector<Decoded>{expected(1, 10)}));
}

TEST_F(SatnogsImport, AnEmptyOrMissingFileGivesNoRecordsAndKeepsTheReception)
{
    const struct {
        QString path;
        bool readable;
    } cases[] = {
        {write(""), true},
        {write("\r\n\n\r\n", "blank.csv"), true},
        {dir.filePath(QStringLiteral("missing.csv")), false},
        {dir.path(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ImportSatnogsCsv(c.path, pipeline).isEmpty(), c.readable);
    }
    EXPECT_TRUE(sink.records.empty());
    EXPECT_EQ(pipeline.Carried().text, QStringLiteral("before"));
}

// Progress comes every 100 lines, in bytes read from the end; a false answer stops the
// reading before the line it came at.
TEST_F(SatnogsImport, ProgressEveryHundredLinesAndAFalseAnswerStops)
{
    QList<QByteArray> lines;
    for (int i = 0; i < 250; ++i)
        lines.append(beaconLine(i % 60, std::uint8_t(i)));
    const QByteArray bytes = joinLines(lines, "\r\n", true);
    std::vector<std::pair<qint64, qint64>> heard;
    importBytes(bytes, [&](qint64 done, qint64 total) {
        heard.emplace_back(done, total);
        return true;
    });
    EXPECT_EQ(sink.records.size(), 250u);
    EXPECT_EQ(records(sink).front(), expected(249 % 60, 249));
    // Each line is 138 bytes, and the whole file is 250 × 138 = 34,500 bytes. The calls come after
    // 101 × 138 = 13,938 and 201 × 138 = 27,738 bytes.
    const qint64 lineLength = lines.front().size() + 2;
    EXPECT_EQ(heard, (std::vector<std::pair<qint64, qint64>>{{101 * lineLength, bytes.size()},
                                                             {201 * lineLength, bytes.size()}}));

    sink.records.clear();
    importBytes(bytes, [](qint64, qint64) { return false; });
    EXPECT_EQ(sink.records.size(), 99u);
    EXPECT_EQ(records(sink).back(), expected(151 % 60, 151));
}

TEST_F(SatnogsImport, NonHexPairsStillCountAsBytes)
{
    QByteArray hex = beaconHex(taggedBeacon(10));
    // Frame byte 36 starts at hex offset 70. The non-hex pair still takes one byte's place, so the
    // line keeps 58 bytes and field 0 reads 0.
    hex.replace(2 * 35, 2, "Z9");   // frame byte 36, field 0
    importBytes(rxTime(1) + ',' + hex);
    EXPECT_EQ(records(sink), (std::vector<Decoded>{{QStringLiteral("0"), QString::fromLatin1(rxTime(1))}}));
}

// A line equal to the one before it in the file gives no record; equal lines apart, and
// lines that differ in one character (a letter's case, the separator), each give one.
TEST(SatnogsRepeats, LeaveOutEveryLineEqualToTheOneBeforeIt)
{
    // Letters name lines: 'A' is line a with lower-case hex, and 's' is line a with a ';'
    // separator.
    const std::map<char, std::pair<QByteArray, Decoded>> lines = {
        {'a', {beaconLine(1, 1), expected(1, 1)}},
        {'b', {beaconLine(2, 2), expected(2, 2)}},
        {'A', {rxTime(1) + ',' + beaconHex(taggedBeacon(1)).toLower(), expected(1, 1)}},
        {'s', {rxTime(1) + ';' + beaconHex(taggedBeacon(1)), expected(1, 1)}},
    };
    // Each pair is a file written as letters and the lines that give records, e.g. "aabba" keeps
    // "aba".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"a", "a"}, {"aaa", "a"}, {"aabba", "aba"}, {"aAs", "aAs"}, {"abab", "abab"},
    };
    for (const auto& [file, kept] : cases) {
        QList<QByteArray> fileLines;
        for (const char* c = file; *c; ++c)
            fileLines << lines.at(*c).first;
        std::vector<Decoded> want;
        // Walks kept from its end, since records come out last line first: "aAs" expects s, A, a.
        for (const char* c = kept + std::strlen(kept); c != kept; --c)
            want.push_back(lines.at(c[-1]).second);
        RecordPipeline pipeline;
        RecordingSink sink;
        pipeline.AddSink(sink);
        ImportSatnogsBytes(joinLines(fileLines, "\r\n", true), pipeline);
        EXPECT_EQ(records(sink), want) << file;
    }
}

} // namespace
