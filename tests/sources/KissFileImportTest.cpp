#include <gtest/gtest.h>

#include <vector>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "core/BeaconDecoder.h"
#include "core/Telemetry.h"
#include "sources/KissFileImport.h"
#include "sources/KissFormat.h"
#include "support/Beacons.h"
#include "support/RecordingHost.h"

namespace {

// The KISS data frame of a beacon: the command byte, then the 58 AX.25 bytes.
QByteArray dataFrame(const Beacon& beacon, char command = 0x00)
{
    return command + beaconBytes(beacon);
}

QDateTime utc(int h, int m, int s, int ms)
{
    return QDateTime(QDate(2022, 1, 26), QTime(h, m, s, ms), Qt::UTC);
}

const QByteArray numericExample = QByteArrayLiteral("\x09\x00\x00\x01\x7E\x97\xE6\x98\xF3");
const QString numericExampleText = QStringLiteral("2022-01-26 19:39:39.123 UTC");

class KissFileImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        telemetry.RxTimeText = QStringLiteral("earlier");
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    void import(const QByteArray& bytes)
    {
        ImportKissFile(writeFile("log.kss", bytes), telemetry, host);
    }

    QStringList rxTimes() const
    {
        QStringList times;
        for (int n = 1; n <= telemetry.Store.RecordCount(); ++n)
            times << telemetry.Store.Record(n).RxTime;
        return times;
    }

    QTemporaryDir dir;
    Telemetry telemetry{pointLocale()};
    RecordingHost host;
};

const QStringList fileEnd = {QStringLiteral("SetBusy(false)"), QStringLiteral("SelectFirstField")};

} // namespace

TEST_F(KissFileImport, ADailyCaptureLogReadsBackIntoOneRecordPerEntry)
{
    struct Entry {
        QDateTime time;
        Beacon beacon;
    };
    const std::vector<Entry> entries = {
        {utc(19, 39, 39, 123), makeBeacon({{36, 200}})},
        {utc(19, 40, 0, 5), makeBeacon({{36, 0xC0}, {37, 0xDB}})},
        {utc(23, 59, 59, 999), makeBeacon({{36, 7}})},
    };
    const QString path = dir.filePath("2022-01-26_vornak.kss");
    {
        Telemetry writer(pointLocale());
        QFile log(path);
        ASSERT_TRUE(log.open(QIODevice::ReadWrite | QIODevice::Append));
        for (const Entry& entry : entries) {
            ASSERT_TRUE(WriteKissTimestamp(log, writer, entry.time));
            log.write(KissFrame(dataFrame(entry.beacon)));
        }
    }

    ImportKissFile(path, telemetry, host);

    EXPECT_EQ(rxTimes(), QStringList({"2022-01-26 19:39:39.123 UTC", "2022-01-26 19:40:00.005 UTC",
                                      "2022-01-26 23:59:59.999 UTC"}));
    EXPECT_EQ(telemetry.Store.Record(1).Values[0], u"200");
    EXPECT_EQ(telemetry.Store.Record(2).Values[0], u"192");
    EXPECT_EQ(telemetry.Store.Record(3).Values[0], u"7");
    EXPECT_EQ(telemetry.RxTimeText, QStringLiteral("2022-01-26 23:59:59.999 UTC"));
    EXPECT_EQ(host.decoded, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(host.calls, QStringList({"AppendLog", "AppendLog", "RecordDecoded(1)", "AppendLog",
                                       "AppendLog", "RecordDecoded(2)", "AppendLog", "AppendLog",
                                       "RecordDecoded(3)"})
                              + fileEnd);
    EXPECT_EQ(host.log[0], QStringLiteral(" | len:  | 59"));
    EXPECT_EQ(host.log[1], QStringLiteral("2022-01-26 19:39:39.123 UTC | ")
                               + QString::fromLatin1(beaconHex(entries[0].beacon)));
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
    const Case cases[] = {
        {"58 bytes", beacon.first(58), false},
        {"59 bytes", beacon, true},
        {"60 bytes", beacon + '\x01', false},
        {"59 bytes with three escapes", escapes, true},
        {"58 bytes with an escape, 59 on the wire", dataFrame(makeBeacon({{36, 0xC0}})).first(58),
         false},
    };
    for (const Case& c : cases) {
        Telemetry fresh(pointLocale());
        RecordingHost recorder;
        ImportKissFile(writeFile("frame.kss", KissFrame(c.frame)), fresh, recorder);

        EXPECT_EQ(fresh.Store.RecordCount(), c.decoded ? 1 : 0) << c.name;
        ASSERT_EQ(recorder.log.size(), 2) << c.name;
        EXPECT_EQ(recorder.log[0], QStringLiteral(" | len:  | %1").arg(c.frame.size())) << c.name;
        for (int k = 0; k < c.frame.size(); ++k)
            EXPECT_EQ(fresh.FrameBytes.GetByte(k), static_cast<std::uint8_t>(c.frame[k]))
                << c.name << " index " << k;
    }
}

TEST_F(KissFileImport, APieceStartingWithTheTimestampByteIsNeverDecoded)
{
    const QByteArray noStamp = dataFrame(makeBeacon({{36, 42}}), Kiss::TIMESTAMP);
    const QByteArray withStamp =
        Kiss::TIMESTAMP + QByteArray(31, 'x') + "2022-01-26 19:39:39.123 UTC";
    ASSERT_EQ(noStamp.size(), 59);
    ASSERT_EQ(withStamp.size(), 59);

    import(KissFrame(noStamp));
    EXPECT_EQ(telemetry.RxTimeText, QStringLiteral("earlier"));
    import(KissFrame(withStamp));
    EXPECT_EQ(telemetry.RxTimeText, QStringLiteral("2022-01-26 19:39:39.123 UTC"));

    EXPECT_EQ(telemetry.Store.RecordCount(), 0);
    EXPECT_EQ(host.calls, fileEnd + fileEnd);
}

TEST_F(KissFileImport, FramesBeforeTheFirstTimestampKeepTheReceptionTimeSetLast)
{
    const QByteArray frame = KissFrame(dataFrame(makeBeacon()));
    const QByteArray tooEarly =
        KissFrame(Kiss::TIMESTAMP + QByteArray("UTC 2022-01-27 08:00:00.000 UTC"));
    const QByteArray laterStamp =
        KissFrame(Kiss::TIMESTAMP + QByteArray("2022-01-27 08:00:00.000 UTC"));

    ImportKissFile(writeFile("a.kss", frame + KissFrame(numericExample) + frame), telemetry, host);
    ImportKissFile(writeFile("b.kss", frame + tooEarly + frame + laterStamp + frame), telemetry,
                   host);

    EXPECT_EQ(rxTimes(), QStringList({"earlier", numericExampleText, numericExampleText,
                                      numericExampleText, "2022-01-27 08:00:00.000 UTC"}));
}

TEST_F(KissFileImport, ALongDataFrameFillsTheWholeBufferAndAShortOneOnlyItsStart)
{
    QByteArray longFrame;
    for (int k = 0; k < 300; ++k)
        longFrame += static_cast<char>((k * 7 + 3) % 256);

    import(KissFrame(longFrame));

    EXPECT_EQ(telemetry.Store.RecordCount(), 0);
    EXPECT_EQ(host.log[0], QStringLiteral(" | len:  | 300"));
    // The log shows the start of a long frame and its length, not all of it.
    EXPECT_EQ(host.log[1], QStringLiteral("earlier | ")
                               + QString::fromLatin1(longFrame.mid(1, LOGGED_FRAME_BYTES).toHex().toUpper())
                               + QStringLiteral("... (299 bytes)"));
    for (int k = 0; k < FrameBuffer::Size; ++k)
        ASSERT_EQ(telemetry.FrameBytes.GetByte(k), static_cast<std::uint8_t>(longFrame[k])) << k;

    import(KissFrame(QByteArrayLiteral("\x00\xAB\x0F")));

    EXPECT_EQ(telemetry.FrameBytes.GetByte(0), 0x00);
    EXPECT_EQ(telemetry.FrameBytes.GetByte(1), 0xAB);
    EXPECT_EQ(telemetry.FrameBytes.GetByte(2), 0x0F);
    for (int k = 3; k < FrameBuffer::Size; ++k)
        ASSERT_EQ(telemetry.FrameBytes.GetByte(k), static_cast<std::uint8_t>(longFrame[k])) << k;
}

TEST_F(KissFileImport, FilesWithoutFramesStillEndWithFieldZeroSelected)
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
    for (const Case& c : cases) {
        RecordingHost recorder;
        ImportKissFile(writeFile("none.kss", c.bytes), telemetry, recorder);
        EXPECT_EQ(recorder.calls, fileEnd) << c.name;
    }
    RecordingHost recorder;
    ImportKissFile(dir.filePath("missing.kss"), telemetry, recorder);
    EXPECT_EQ(recorder.calls, fileEnd);

    EXPECT_EQ(telemetry.Store.RecordCount(), 0);
    EXPECT_EQ(telemetry.RxTimeText, QStringLiteral("earlier"));
}

TEST_F(KissFileImport, EachDataFrameWritesItsLengthAndItsBytesAfterTheCommandByte)
{
    import(KissFrame(numericExample) + KissFrame(QByteArrayLiteral("\x00\xAB\x0F"))
           + KissFrame(QByteArrayLiteral("\x00")) + KissFrame(QByteArrayLiteral("\x10\xC0\xDB")));

    EXPECT_EQ(host.log, QStringList({" | len:  | 3", numericExampleText + " | AB0F", " | len:  | 1",
                                     numericExampleText + " | ", " | len:  | 3",
                                     numericExampleText + " | C0DB"}));
}

// A run that keeps no processing log (the command-line decoder) is handed none of it.
TEST_F(KissFileImport, AHostThatKeepsNoLogIsHandedNoLines)
{
    host.keepsLog = false;
    import(KissFrame(numericExample) + KissFrame(dataFrame(makeBeacon())) + KissFrame(QByteArray(5000, '\x01')));
    EXPECT_EQ(telemetry.Store.RecordCount(), 1);
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(KissFileImport, ABeaconLandsInTheBufferAndDecodesLikeTheDecoderAlone)
{
    const Beacon beacon = makeBeacon({{30, 0x29}, {31, 0x9B}, {32, 0x2C}, {33, 0x5B},
                                      {36, 200}, {37, 101}, {38, 128}, {41, 150}, {43, 0x21}});
    const QByteArray frame = dataFrame(beacon, 0x10);

    import(KissFrame(numericExample) + KissFrame(frame));

    ASSERT_EQ(telemetry.Store.RecordCount(), 1);
    for (int k = 0; k < frame.size(); ++k)
        EXPECT_EQ(telemetry.FrameBytes.GetByte(k), static_cast<std::uint8_t>(frame[k])) << k;

    Telemetry alone(pointLocale());
    alone.FrameBytes.Store(0, 0x10);
    storeBeacon(alone, beacon);
    alone.RxTimeText = numericExampleText;
    DecodeBeacon(alone);
    const TlmRecord& expected = alone.Store.Record(1);
    const TlmRecord& record = telemetry.Store.Record(1);
    EXPECT_EQ(record.RxTime, numericExampleText);
    EXPECT_EQ(record.ObcTime, expected.ObcTime);
    EXPECT_FALSE(record.ObcTime.isEmpty());
    for (int field = 0; field < FIELD_COUNT; ++field)
        EXPECT_EQ(record.Values[field], expected.Values[field]) << "field " << field;
    EXPECT_EQ(record.Values[1], u"8.05");
    EXPECT_EQ(record.Values[2], u"7.8740157480315");
}
