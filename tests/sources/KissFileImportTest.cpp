/*
 * Tests reading a KISS capture file into records. The bytes are split at FEND bytes, timestamp
 * frames set the reception that later data frames are given, and only data frames of 59 unescaped
 * bytes become records. The fixture writes bytes to a temporary folder and imports them into a
 * pipeline seeded with the reception "earlier", whose sink keeps every record. The reception the
 * pipeline carries after each import is checked as well. Other tests cover the capture log's own
 * files read back, missing files and folders, progress reports and stopping, and a stream whose
 * read fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "core/FieldTexts.h"
#include "core/RecordPipeline.h"
#include "sources/CaptureLog.h"
#include "sources/KissFileImport.h"
#include "sources/KissFormat.h"
#include "support/RecordingSink.h"
#include "support/RunBeacons.h"

namespace {

// The KISS data frame of a beacon: the command byte, then the 58 AX.25 bytes.
QByteArray dataFrame(const Beacon& beacon, char command = 0x00)
{
    // A char prepended to the 58 beacon bytes gives 59. The 0x00 default is a plain data frame;
    // other command bytes are tried by the tests.
    return command + beaconBytes(beacon);
}

// Every time falls on one fixed day in UTC, so the log paths and expected texts do not depend on
// the local time zone.
QDateTime utc(int h, int m, int s, int ms)
{
    return QDateTime(QDate(2022, 1, 26), QTime(h, m, s, ms), Qt::UTC);
}

// A numeric timestamp frame before framing; the tests state its text as numericExampleText and its
// instant as 1643225979123 ms.
const QByteArray numericExample = QByteArrayLiteral("\x09\x00\x00\x01\x7E\x97\xE6\x98\xF3");
const QString numericExampleText = QStringLiteral("2022-01-26 19:39:39.123 UTC");

class KissFileImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pipeline.AddSink(sink);
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    // Every call overwrites the same log.kss, so each import reads only the bytes given, while the
    // pipeline's carried reception still passes from one call to the next.
    QString import(const QByteArray& bytes, const Progress& progress = {})
    {
        return ImportKissFile(writeFile("log.kss", bytes), pipeline, pointLocale(), progress);
    }

    QTemporaryDir dir;
    // "earlier" marks the records that arrive before any timestamp has been read.
    RecordPipeline pipeline{Reception(QStringLiteral("earlier"))};
    RecordingSink sink;
};

} // namespace

// The capture log's entries, written by the capture log itself, read back one record each
// with the reception they were logged with.
TEST_F(KissFileImport, ADailyCaptureLogReadsBackIntoOneRecordPerEntry)
{
    // The second entry holds 0xC0 and 0xDB, which the log must escape and the reader must
    // unescape. The last entry is one millisecond before midnight, so all three belong to the same
    // day's file.
    const std::vector<std::pair<QDateTime, Beacon>> entries = {
        {utc(19, 39, 39, 123), makeBeacon({{36, 200}})},
        {utc(19, 40, 0, 5), makeBeacon({{36, 0xC0}, {37, 0xDB}})},
        {utc(23, 59, 59, 999), makeBeacon({{36, 7}})},
    };
    CaptureLog log(dir.path());
    for (const auto& [time, beacon] : entries) {
        TelemetryRecord live = recordOf(beacon, time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        // utcMs is set alongside the text; the read-back instants are checked against these times.
        live.reception.utcMs = time.toMSecsSinceEpoch();
        live.asReceived = kissBeacon(beacon);
        log.Take(live);
    }

    // PathAt for midnight names that day's log file; an empty result means the import met no
    // error.
    EXPECT_EQ(ImportKissFile(log.PathAt(utc(0, 0, 0, 0)), pipeline, pointLocale()), QString());

    EXPECT_EQ(sink.Times(), QStringList({"2022-01-26 19:39:39.123 UTC", "2022-01-26 19:40:00.005 UTC",
                                         "2022-01-26 23:59:59.999 UTC"}));
    ASSERT_EQ(sink.records.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(sink.records[i].frame, entries[i].second) << i;
        EXPECT_EQ(sink.records[i].reception.Utc(), entries[i].first) << i;
        EXPECT_TRUE(sink.records[i].asReceived.isEmpty()) << "a frame from a file is no live frame";
    }
    // After the file, the pipeline carries the last entry's stamp.
    EXPECT_EQ(pipeline.Carried().text, QStringLiteral("2022-01-26 23:59:59.999 UTC"));
}

TEST_F(KissFileImport, OnlyDataFramesOfFiftyNineUnescapedBytesAreDecoded)
{
    struct Case {
        const char* name;
        QByteArray frame;
        bool decoded;
    };
    const QByteArray beacon = dataFrame(makeBeacon({{36, 42}}));
    const QByteArray escapes = dataFrame(makeBeacon({{36, 0xC0}, {37, 0xDB}, {38, 0xDB}}));
    QByteArray longFrame;
    // The values run 3, 10, 17 and so on modulo 256, which gives 300 bytes, far too long to be a
    // beacon.
    for (int k = 0; k < 300; ++k)
        longFrame += static_cast<char>((k * 7 + 3) % 256);
    // Length is counted after unescaping: the frame with three escapes is longer on the wire yet
    // decodes, 58 or 60 bytes never decode, and any command byte other than the timestamp one
    // decodes as data.
    const Case cases[] = {
        {"58 bytes", beacon.first(58), false},
        {"59 bytes", beacon, true},
        {"60 bytes", beacon + '\x01', false},
        {"59 bytes with three escapes", escapes, true},
        {"58 bytes with an escape, 59 on the wire", dataFrame(makeBeacon({{36, 0xC0}})).first(58), false},
        {"another KISS command byte", dataFrame(makeBeacon({{36, 42}}), 0x10), true},
        {"300 bytes", longFrame, false},
        {"the command byte alone", QByteArray(1, '\0'), false},
    };
    for (const Case& c : cases) {
        sink.records.clear();
        import(KissFrame(c.frame));
        ASSERT_EQ(sink.records.size(), c.decoded ? 1u : 0u) << c.name;
        if (c.decoded) {
            // The record keeps the 58 bytes after the command byte, unescaped.
            EXPECT_EQ(beaconBytes(sink.records[0].frame), c.frame.sliced(1)) << c.name;
            EXPECT_EQ(sink.records[0].reception.text, QStringLiteral("earlier")) << c.name;
        }
    }
    // Data frames never change the carried reception.
    EXPECT_EQ(pipeline.Carried().text, QStringLiteral("earlier"));
}

TEST_F(KissFileImport, APieceStartingWithTheTimestampByteIsNeverDecoded)
{
    // A frame with a beacon's 59-byte length but the TIMESTAMP command byte is handled as a stamp
    // and never as a beacon; with no readable stamp in it, it changes nothing.
    const QByteArray noStamp = dataFrame(makeBeacon({{36, 42}}), Kiss::TIMESTAMP);
    // The command byte, 31 filler bytes and the 27-character stamp make exactly 59 bytes, yet the
    // frame is read as a stamp.
    const QByteArray withStamp = Kiss::TIMESTAMP + QByteArray(31, 'x') + "2022-01-26 19:39:39.123 UTC";
    ASSERT_EQ(noStamp.size(), 59);
    ASSERT_EQ(withStamp.size(), 59);

    import(KissFrame(noStamp));
    EXPECT_EQ(pipeline.Carried().text, QStringLiteral("earlier"));
    import(KissFrame(withStamp));
    EXPECT_EQ(pipeline.Carried().text, QStringLiteral("2022-01-26 19:39:39.123 UTC"));
    EXPECT_TRUE(sink.records.empty());
}

TEST_F(KissFileImport, FramesBeforeTheFirstTimestampKeepTheReceptionTimeSetLast)
{
    const QByteArray frame = KissFrame(dataFrame(makeBeacon()));
    // Here the first "UTC" comes too early in the text, so the frame gives no time, as in
    // KissTimestamp's "only the first UTC counts" case.
    const QByteArray tooEarly = KissFrame(Kiss::TIMESTAMP + QByteArray("UTC 2022-01-27 08:00:00.000 UTC"));
    const QByteArray laterStamp = KissFrame(Kiss::TIMESTAMP + QByteArray("2022-01-27 08:00:00.000 UTC"));

    ImportKissFile(writeFile("a.kss", frame + KissFrame(numericExample) + frame), pipeline, pointLocale());
    // The first frame of b.kss still takes the numeric stamp from a.kss, carried across files, and
    // the unreadable stamp leaves that time in place for the second frame.
    ImportKissFile(writeFile("b.kss", frame + tooEarly + frame + laterStamp + frame), pipeline, pointLocale());

    // Record order: the first frame of a.kss, before any stamp; the next two after the numeric
    // stamp; b.kss's first two frames, which keep it; and the last frame, after the later stamp.
    EXPECT_EQ(sink.Times(), QStringList({"earlier", numericExampleText, numericExampleText, numericExampleText,
                                         "2022-01-27 08:00:00.000 UTC"}));
    // The numeric stamp gives its instant; the text stamp is read from its text.
    EXPECT_EQ(sink.records[1].reception.utcMs, 1643225979123);
    EXPECT_EQ(sink.records[4].reception.Utc(), QDateTime(QDate(2022, 1, 27), QTime(8, 0), Qt::UTC));
}

// Bytes count as a frame only between two FENDs, so a beacon before the first FEND or after the
// last one is never decoded.
TEST_F(KissFileImport, FilesWithoutFramesGiveNoRecordsAndKeepTheReception)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray beacon = dataFrame(makeBeacon());
    const Case cases[] = {
        {"an empty file", {}},
        {"no FEND", "plain text"},
        {"one FEND", "before\xC0" "after"},
        {"a beacon before the first FEND", beacon + Kiss::FEND},
        {"a beacon after the last FEND", Kiss::FEND + beacon},
        {"FENDs only", "\xC0\xC0\xC0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(import(c.bytes), QString()) << c.name;

    // A missing file gives a non-empty reason, whatever the system's wording; a folder gives a
    // fixed reason.
    EXPECT_FALSE(ImportKissFile(dir.filePath("missing.kss"), pipeline, pointLocale()).isEmpty());
    EXPECT_EQ(ImportKissFile(dir.path(), pipeline, pointLocale()), QStringLiteral("it is a folder"));

    EXPECT_TRUE(sink.records.empty());
    EXPECT_EQ(pipeline.Carried().text, QStringLiteral("earlier"));
}

TEST_F(KissFileImport, ABeaconDecodesToItsFrameAndReception)
{
    // The bytes set at these offsets feed the field texts checked below, and command 0x10 shows
    // that a non-timestamp command still decodes.
    const Beacon beacon = makeBeacon({{30, 0x29}, {31, 0x9B}, {32, 0x2C}, {33, 0x5B},
                                      {36, 200}, {37, 101}, {38, 128}, {41, 150}, {43, 0x21}});

    import(KissFrame(numericExample) + KissFrame(dataFrame(beacon, 0x10)));

    ASSERT_EQ(sink.records.size(), 1u);
    const TelemetryRecord& record = sink.records[0];
    EXPECT_EQ(record.frame, beacon);
    EXPECT_EQ(record.reception.text, numericExampleText);
    const FieldTexts texts(pointLocale());
    EXPECT_EQ(texts.Text(1, record), u"8.05");
    EXPECT_EQ(texts.Text(2, record), u"7.8740157480315");
    EXPECT_FALSE(ObcTimeText(record, pointLocale()).isEmpty());
}

// Progress comes after every block, growing to the file's size; a false answer stops the
// reading there, with the records of what was read.
TEST_F(KissFileImport, ProgressGrowsToTheSizeAndAFalseAnswerStops)
{
    const QByteArray log = runKissLog(1, 10000);  // a few reading blocks
    std::vector<std::pair<qint64, qint64>> heard;
    // Each report gives the bytes done and the file's size; done must strictly grow, so no block
    // is reported twice.
    ASSERT_EQ(import(log, [&](qint64 done, qint64 total) {
        heard.emplace_back(done, total);
        return true;
    }), QString());
    ASSERT_EQ(sink.records.size(), 10000u);
    ASSERT_GE(heard.size(), 2u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].second, log.size());
        if (i > 0) {
            EXPECT_GT(heard[i].first, heard[i - 1].first) << i;
        }
    }
    EXPECT_EQ(heard.back().first, log.size());

    sink.records.clear();
    int calls = 0;
    // Only one report is made: it answers false, calls becomes 1, and the reading stops, with no
    // error returned.
    EXPECT_EQ(import(log, [&](qint64, qint64) { return ++calls < 1; }), QString());
    EXPECT_EQ(calls, 1);
    // A separate pipeline fed just the bytes that the first run reported at its first report gives
    // the count the stopped import must match.
    RecordPipeline firstBlock;
    RecordingSink firstBlockRecords;
    firstBlock.AddSink(firstBlockRecords);
    ImportKissBytes(log.first(heard.front().first), firstBlock, pointLocale());
    EXPECT_GT(sink.records.size(), 0u);
    EXPECT_EQ(sink.records.size(), firstBlockRecords.records.size()) << "the whole frames of the first block";
}

// A stream whose reading fails keeps what came before and says so.
TEST_F(KissFileImport, AReadErrorKeepsTheFramesBeforeIt)
{
    const QByteArray first = runKissLog(1, 2);
    bool given = false;
    // The reader gets a buffer and its capacity and returns the count of bytes it put in, or -1
    // for an error. Here it gives the two-beacon log once and then fails.
    const QString why = ImportKissStream([&](char* buffer, qint64 capacity) -> qint64 {
        if (given)
            return -1;
        given = true;
        EXPECT_GE(capacity, first.size());
        std::copy(first.begin(), first.end(), buffer);
        return first.size();
    }, 0, pipeline, pointLocale());
    EXPECT_FALSE(why.isEmpty());
    // Both beacons read before the failure are kept.
    EXPECT_EQ(sink.records.size(), 2u);
}
