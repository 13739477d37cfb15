/*
 * Checks the CSV and JSON Lines record writers. Each test calls Start, Take for each record, then
 * Flush or End, and splits the output into lines to inspect it. Flush and End return an empty
 * string on success and otherwise the first failure's reason. The tests also cover buffering, the
 * orbit object written when a context is given, and devices that fail.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/FieldTexts.h"
#include "export/RecordWriter.h"
#include "orbit/IssSet.h"
#include "support/Beacons.h"
#include "support/FileSizeLimit.h"
#include "support/Files.h"

namespace {

// A beacon with a few bytes set, so several fields come out non-zero. The expected cells below
// follow from these bytes.
const Beacon measured = makeBeacon({{36, 2}, {37, 101}, {38, 128}, {43, 0x21}, {45, 163}});

// Everything the writer writes, with or without Flush and End.
struct Written {
    explicit Written(RecordFormat format, const LocaleText& locale = pointLocale())
        : texts(locale), writer(MakeRecordWriter(format, buffer, texts))
    {
        buffer.open(QIODevice::WriteOnly);
    }

    // Members are built in declaration order, so the buffer and texts exist before the writer that
    // refers to them, and the writer is destroyed first.
    QBuffer buffer;
    FieldTexts texts;
    std::unique_ptr<RecordWriter> writer;
};

// Splits the output at each line end. A trailing piece without its line end fails the test rather
// than being kept, so every line must be terminated.
QList<QByteArray> linesOf(const QByteArray& bytes, const QByteArray& end)
{
    QList<QByteArray> lines;
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype at = bytes.indexOf(end, from);
        EXPECT_GE(at, 0) << "every line ends with its line end";
        if (at < 0)
            break;
        lines << bytes.mid(from, at - from);
        from = at + end.size();
    }
    return lines;
}

// The header once, then per record its time and the 67 value texts, each cell followed
// by ";", single-byte text, CR LF.
TEST(CsvWriter, WritesTheHeaderOnceThenALinePerRecord)
{
    Written out(RecordFormat::Csv, commaLocale());
    out.writer->Start();
    out.writer->Take(recordOf(measured, QStringLiteral("2022-01-26 19:39:39.123 UTC")));
    EXPECT_EQ(out.writer->Flush(), QString());
    out.writer->Take(recordOf(makeBeacon(), QStringLiteral("26.01.22 19:39:40 \u00e9\u03a9")));
    EXPECT_EQ(out.writer->End(), QString());

    const QList<QByteArray> lines = linesOf(out.buffer.data(), "\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("time;Operation Mode;Battery Volt;Battery Curr;"));
    EXPECT_TRUE(lines[0].endsWith(";Error COMMS;Error APS;"));
    // The time caption and each field caption are followed by ';', hence one separator more than
    // there are fields.
    EXPECT_EQ(lines[0].count(';'), 1 + FIELD_COUNT);

    const QList<QByteArray> cells = lines[1].split(';');
    ASSERT_EQ(cells.size(), 1 + FIELD_COUNT + 1);
    EXPECT_EQ(cells[0], "2022-01-26 19:39:39.123 UTC");
    EXPECT_EQ(cells[1], "2");
    EXPECT_EQ(cells[2], "8,05");
    EXPECT_EQ(cells[3], "7,8740157480315");
    EXPECT_EQ(cells[15], "-0,400000000000006");
    EXPECT_EQ(cells.mid(8, 6), (QList<QByteArray>{"1", "0", "0", "0", "0", "1"}));
    EXPECT_EQ(cells.back(), "");
    // Every cell must equal FieldTexts::Text for its field, so the CSV shows the same text as the
    // table.
    for (int k = 0; k < FIELD_COUNT; ++k)
        EXPECT_EQ(QString::fromLatin1(cells[k + 1]), out.texts.Text(k, recordOf(measured))) << k;

    // The time is written as single bytes: é keeps its byte 0xE9, and Ω, outside Latin-1, becomes
    // ?.
    EXPECT_TRUE(lines[2].startsWith("26.01.22 19:39:40 \xE9?;0;3;-1000;")) << "a character beyond Latin-1 is a ?";
}

// One object per line: "time", then every field under its caption as a JSON number with
// the table's digits and a decimal point; a time with characters JSON cannot hold plain
// reads back as it was.
TEST(JsonLinesWriter, WritesAnObjectPerRecordWithNumbersAndAnEscapedTime)
{
    // The comma locale shows that JSON numbers still use a decimal point, as 8.05 does.
    Written out(RecordFormat::JsonLines, commaLocale());
    // A quote, a backslash, a tab, a control character, a non-ASCII letter and markup exercise
    // every kind of escaping.
    const QString time = QStringLiteral("\"x\\y\t\u0001 \u00e9 </b>");
    out.writer->Start();
    out.writer->Take(recordOf(measured, time));
    out.writer->Take(recordOf(makeBeacon()));
    EXPECT_EQ(out.writer->End(), QString());

    const QList<QByteArray> lines = linesOf(out.buffer.data(), "\n");
    ASSERT_EQ(lines.size(), 2) << "no header";
    EXPECT_TRUE(lines[0].startsWith("{\"time\":\"\\\"x\\\\y\\u0009\\u0001 \xC3\xA9 </b>\",\"Operation Mode\":2,"
                                    "\"Battery Volt\":8.05,\"Battery Curr\":7.8740157480315,"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(",\"Error APS\":0}"));
    EXPECT_TRUE(lines[1].startsWith("{\"time\":\"\",\"Operation Mode\":0,"));

    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(lines[0], &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[0].toStdString();
    EXPECT_EQ(object.value(QStringLiteral("time")).toString(), time);
    EXPECT_EQ(object.size(), 1 + FIELD_COUNT);
    for (int k = 0; k < FIELD_COUNT; ++k)
        EXPECT_EQ(object.value(FieldCaption(k)).toDouble(), FieldValue(k, recordOf(measured))) << k;
}

// Lines wait in the writer until Flush or End, or until about a megabyte has gathered.
// Where an element set is known, a record received at a known instant tells where the
// satellite was, as its own station or a SatNOGS DB observer with a locator saw it; one
// without an instant tells nothing of it, and neither does the table.
TEST(JsonLinesWriter, TellsWhereTheSatelliteWasWhereAnElementSetIsKnown)
{
    // The expected orbit values come from the same context's PointAt, so the test checks what is
    // written rather than the orbit model.
    const Geodetic station{48.1, 11.6, 0.5};
    const auto context = std::make_shared<const OrbitContext>(OrbitContext{std::make_shared<const Orbit>(std::vector{IssSet()}), station});
    const TelemetryRecord own = recordOf(measured, QStringLiteral("2024-03-01 12:30:00 UTC"));
    TelemetryRecord observed = recordOf(measured, QStringLiteral("2024-03-01 13:00:00 UTC"));
    observed.reception.station = QStringLiteral("DL1ABC-JO62rm");
    // unplaced shares observed's instant, but its station text gives no observer.
    TelemetryRecord unplaced = observed;
    unplaced.reception.station = QStringLiteral("anonymous");
    // A time text that is not a stamp gives no instant, so this record gets no orbit object.
    const TelemetryRecord undated = recordOf(measured, QStringLiteral("pass 12"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const FieldTexts texts(pointLocale());
    JsonLinesWriter writer(buffer, texts, context);
    for (const TelemetryRecord& record : {own, observed, unplaced, undated})
        writer.Take(record);
    ASSERT_EQ(writer.End(), QString());
    const QList<QByteArray> lines = linesOf(buffer.data(), "\n");
    ASSERT_EQ(lines.size(), 4);

    // own is seen from the context's station, observed from the position its station text gives,
    // and unplaced from no observer.
    const struct {
        const TelemetryRecord& record;
        std::optional<Geodetic> seenFrom;
    } placed[] = {{own, station}, {observed, Geodetic{52.5208333333, 13.4583333333, 0}}, {unplaced, std::nullopt}};
    for (std::size_t k = 0; k < std::size(placed); ++k) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(lines[static_cast<qsizetype>(k)], &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[static_cast<qsizetype>(k)].toStdString();
        EXPECT_EQ(object.value("Battery Volt").toDouble(), 8.05) << "the fields stay as they are";
        const QJsonObject orbit = object.value("orbit").toObject();
        const OrbitPoint expected =
            *context->orbit->PointAt(static_cast<double>(*placed[k].record.reception.UtcMs()), placed[k].seenFrom);
        EXPECT_NEAR(orbit.value("latitude").toDouble(), expected.subSatellite.latitudeDeg, 1e-5) << k;
        EXPECT_NEAR(orbit.value("longitude").toDouble(), expected.subSatellite.longitudeDeg, 1e-5) << k;
        EXPECT_NEAR(orbit.value("altitude_km").toDouble(), expected.subSatellite.altitudeKm, 1e-3) << k;
        EXPECT_EQ(orbit.value("sunlit").toBool(), expected.sunlit) << k;
        // isBool requires sunlit to be written as true or false, not as a number.
        EXPECT_TRUE(orbit.value("sunlit").isBool()) << k;
        EXPECT_NEAR(orbit.value("beta_deg").toDouble(), expected.betaAngleDeg, 0.005) << k;
        // The look values appear only when PointAt returns a look, that is, when there is an
        // observer.
        EXPECT_EQ(orbit.contains("elevation_deg"), expected.look.has_value()) << k;
        if (expected.look) {
            EXPECT_NEAR(orbit.value("elevation_deg").toDouble(), expected.look->elevationDeg, 0.005) << k;
            EXPECT_NEAR(orbit.value("azimuth_deg").toDouble(), expected.look->azimuthDeg, 0.005) << k;
            EXPECT_NEAR(orbit.value("range_km").toDouble(), expected.look->rangeKm, 0.0005) << k;
            EXPECT_NEAR(orbit.value("range_rate_km_s").toDouble(), expected.look->rangeRateKmS, 0.00005) << k;
        }
    }
    EXPECT_FALSE(QJsonDocument::fromJson(lines[3]).object().contains("orbit")) << "no instant, no orbit";
    EXPECT_TRUE(QJsonDocument::fromJson(lines[3]).isObject());
}

TEST(RecordWriter, LinesWaitUntilFlushedOrAMegabyteHasGathered)
{
    Written out(RecordFormat::Csv);
    out.writer->Start();
    out.writer->Take(recordOf(measured));
    // Take only queues the line; nothing reaches the buffer before Flush.
    EXPECT_TRUE(out.buffer.data().isEmpty());
    EXPECT_EQ(out.writer->Flush(), QString());
    const qsizetype headerAndLine = out.buffer.data().size();
    EXPECT_EQ(linesOf(out.buffer.data(), "\r\n").size(), 2);

    int records = 1;
    // Takes records until the writer passes its gathered lines on by itself. The cap of 100000
    // records keeps a writer that never does so from looping forever.
    while (out.buffer.data().size() == headerAndLine && records < 100000) {
        out.writer->Take(recordOf(measured));
        ++records;
    }
    // The bytes written at once lie between 1,000,000 and 1,100,000, so the lines go out soon
    // after about a megabyte has gathered.
    EXPECT_GT(out.buffer.data().size() - headerAndLine, 1000000) << "written after " << records << " records";
    EXPECT_LT(out.buffer.data().size() - headerAndLine, 1100000);
    EXPECT_EQ(out.writer->End(), QString());
    EXPECT_EQ(linesOf(out.buffer.data(), "\r\n").size(), 1 + records);
}

// A full disk: the write that does not fit is cut back, so the file keeps whole lines only;
// Flush says why, and End still tells the first failure after later writes went well.
TEST(RecordWriter, AFailedWriteKeepsWholeLinesAndIsTold)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("out.csv")));
    // Unbuffered sends each write straight to the file, so the size limit fails the write itself
    // rather than a later flush.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const FieldTexts texts(pointLocale());
    CsvWriter writer(file, texts);
    writer.Start();
    writer.Take(recordOf(measured, QStringLiteral("first")));
    ASSERT_EQ(writer.Flush(), QString());
    const QByteArray whole = contents(file.fileName());

    {
        // A limit only 100 bytes above the current length leaves too little room for the next
        // line, so its write fails.
        FileSizeLimit full(static_cast<rlim_t>(whole.size() + 100));
        // Where no limit can be set, the test is skipped rather than passed.
        if (!full.IsActive())
            GTEST_SKIP() << "no file-size limit could be set";
        writer.Take(recordOf(measured, QStringLiteral("lost")));
        EXPECT_EQ(writer.Flush(), QStringLiteral("File too large"));
    }
    // The file still ends after the first record's line: whatever part of the failed line fit has
    // been cut back.
    EXPECT_EQ(contents(file.fileName()), whole) << "no torn line";

    writer.Take(recordOf(measured, QStringLiteral("later")));
    // Once the limit is lifted the later line is written, yet End still returns the first failure,
    // so a caller that checks only End learns of it.
    EXPECT_EQ(writer.End(), QStringLiteral("File too large"));
    const QList<QByteArray> lines = linesOf(contents(file.fileName()), "\r\n");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("first;"));
    EXPECT_TRUE(lines[2].startsWith("later;"));
}

// A device that takes nothing: the failure is told, not taken for written.
TEST(RecordWriter, ADeviceThatTakesNothingIsTold)
{
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    const FieldTexts texts(pointLocale());
    JsonLinesWriter writer(readOnly, texts);
    writer.Take(recordOf(measured));
    const QString why = writer.Flush();
    EXPECT_FALSE(why.isEmpty());
    // End repeats the Flush failure rather than reporting success.
    EXPECT_EQ(writer.End(), why);
}

} // namespace
