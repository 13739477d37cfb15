/*
 * Tests of the SQLite telemetry archive: how it stores frames and receptions, how it reads them
 * back by time, and how it upgrades, refuses or survives bad files and full disks. The helper
 * entry builds one reception of a numbered beacon, and the fixture opens a fresh archive in a
 * temporary folder and writes batches through it. Most tests write a batch, then check the result
 * through the archive's own readers and through plain SQL on the file. The full-disk and read-only
 * tests need a small mounted disk and are skipped when none can be made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <QFile>
#include <QTemporaryDir>

#include "core/FieldColumns.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveTime.h"
#include "archive/SqliteArchive.h"
#include "support/ArchiveQuery.h"
#include "support/Beacons.h"
#include "support/RunBeacons.h"
#include "support/SmallDisk.h"

namespace {

// The reference instant, 2022-01-26 19:00 UTC in milliseconds since the epoch; the tests give
// times as offsets from it, so T0 + 1000 reads back as 19:00:01.000.
const qint64 T0 = QDateTime(QDate(2022, 1, 26), QTime(19, 0), Qt::UTC).toMSecsSinceEpoch();

ArchiveEntry entry(int n, std::optional<qint64> rxMs, const QString& station = {}, const QString& origin = QStringLiteral("pass.kss"),
                   ReceptionSource source = ReceptionSource::KissFile)
{
    // A reception of unknown time keeps an empty text, which is why readTimes shows such frames as
    // "n@" with nothing after the sign.
    const QString text = rxMs ? QString::fromLatin1(ArchiveTimeText(*rxMs)) : QString();
    return {runBeacon(n), Reception(text, rxMs), station, source, origin, {}, std::nullopt};
}

// An archive of this version taken back to the first: its time index without the frames,
// and neither alarms nor events.
const char* const BACK_TO_SCHEMA_1 = "DROP INDEX telemetry_rx_time; CREATE INDEX telemetry_rx_time ON telemetry (rx_time);"
                                     "DROP TABLE team_alarm_outbox; DROP TABLE team_event_outbox; DROP TABLE alarm; DROP TABLE event;"
                                     "DROP TABLE tle; ALTER TABLE reception DROP COLUMN latitude; ALTER TABLE reception DROP COLUMN longitude;"
                                     "ALTER TABLE reception DROP COLUMN altitude_km; ALTER TABLE reception DROP COLUMN sunlit;"
                                     "ALTER TABLE reception DROP COLUMN beta_deg; ALTER TABLE reception DROP COLUMN elevation_deg;"
                                     "ALTER TABLE reception DROP COLUMN azimuth_deg; ALTER TABLE reception DROP COLUMN range_km;"
                                     "ALTER TABLE reception DROP COLUMN range_rate_km_s; UPDATE vornak_archive SET schema_version = 1";

// The first-reception texts of every archived frame in the order the archive reads them.
QStringList readTimes(Archive& archive, const TimeRange& range = {})
{
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void and this one returns the list.
    QStringList times;
    QString why;
    EXPECT_TRUE(archive.ReadFirstReceptions(range, [&](const TelemetryRecord& record) {
        // Byte 32 of a run beacon carries its number, so each item reads as "number@time", for
        // example "4@2022-01-26 19:00:01.000".
        times << QStringLiteral("%1@%2").arg(record.frame[32]).arg(record.reception.text);
    }, why)) << why.toStdString();
    return times;
}

// Each test gets a new QTemporaryDir, so every archive starts empty and is deleted with the folder
// when the test ends.
class SqliteArchiveTest : public ::testing::Test {
protected:
    // Only a path: the file does not exist until an archive is opened on it, as the first TEST_F
    // checks.
    QString path() const { return folder.filePath(QStringLiteral("vornak-archive.sqlite")); }

    // A failed Open is reported but the archive is still returned, so a later step fails with its
    // own message.
    std::unique_ptr<SqliteArchive> open()
    {
        auto archive = std::make_unique<SqliteArchive>(path());
        QString why;
        EXPECT_TRUE(archive->Open(why)) << why.toStdString();
        return archive;
    }

    // Returns the counts of what was new to the archive; as in readTimes, EXPECT is used because
    // the function returns a value.
    ArchiveWrite write(Archive& archive, std::vector<ArchiveEntry> batch)
    {
        ArchiveWrite added;
        QString why;
        EXPECT_TRUE(archive.Write(batch, added, why)) << why.toStdString();
        return added;
    }

    QTemporaryDir folder;
};

TEST(ArchiveColumns, AreTheCaptionsInLowerCaseWithUnderscoresAndUnique)
{
    // Index 1 is battery_volt, the field that ReadField(1, ...) reads in the tests below.
    const auto& columns = FieldColumns();
    EXPECT_EQ(columns[1], QStringLiteral("battery_volt"));
    EXPECT_EQ(columns[23], QStringLiteral("obc_temp"));
    EXPECT_EQ(columns[3], QStringLiteral("f_5v_bus_curr_4_6"));
    // Captions are trimmed and lowered, and each run of spaces and punctuation becomes one
    // underscore: "  Ant 1 -- Temp (C) " gives "ant_1_temp_c".
    EXPECT_EQ(FieldColumnName(QStringLiteral("  Ant 1 -- Temp (C) ")), QStringLiteral("ant_1_temp_c"));
    // A set as large as FIELD_COUNT proves that no two captions map to the same column name.
    EXPECT_EQ(QSet<QString>(columns.begin(), columns.end()).size(), FIELD_COUNT);
}

TEST(ArchiveTime, TextsSortAsTimeAndReadBack)
{
    // Each instant must format exactly as Qt's "yyyy-MM-dd HH:mm:ss.zzz" in UTC and parse back to
    // the same milliseconds, so the texts sort in the order of time.
    for (const qint64 ms : {T0, T0 + 123, qint64(0), qint64(946684799999), qint64(4102444799000)}) {
        const QByteArray text = ArchiveTimeText(ms);
        EXPECT_EQ(text, QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1());
        EXPECT_EQ(ArchiveTimeMs(text), ms);
    }
    // Refused: no milliseconds, month 13, a 'T' separator and text that is no time at all.
    for (const char* wrong : {"2022-01-26 19:00:00", "2022-13-26 19:00:00.000", "2022-01-26T19:00:00.000", "x"})
        EXPECT_EQ(ArchiveTimeMs(wrong), std::nullopt) << wrong;
}

// --since and --until: a date alone is its midnight, 24:00 the end of the day (the next
// day's midnight, and no other 24:xx), and an offset is at most 14 hours either way.
TEST(ArchiveTime, TimeArgumentsAreReadAsIso8601Says)
{
    // The extra milliseconds are added to the minute, so 39500 gives 19:39:39.5.
    const auto utc = [](int year, int month, int day, int hour, int minute, int ms = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toMSecsSinceEpoch() + ms;
    };
    // Offsets are subtracted to reach UTC: "2024-12-31T24:00+01:00" is 2025-01-01 00:00 at +01:00,
    // which is 2024-12-31 23:00 UTC; "10:00+14:00" is 20:00 the day before; "10:00-1400", with no
    // colon, is 00:00 the next day.
    const std::pair<const char*, qint64> read[] = {
        {"2022-01-26", utc(2022, 1, 26, 0, 0)},
        {"2022-01-26 19:39", utc(2022, 1, 26, 19, 39)},
        {"2022-01-26T19:39:39.5Z", utc(2022, 1, 26, 19, 39, 39500)},
        {"2025-03-01 24:00", utc(2025, 3, 2, 0, 0)},
        {"2025-03-01T24:00:00Z", utc(2025, 3, 2, 0, 0)},
        {"2025-03-01 24:00:00.000", utc(2025, 3, 2, 0, 0)},
        {"2024-12-31T24:00+01:00", utc(2024, 12, 31, 23, 0)},
        {"2025-03-01T10:00+14:00", utc(2025, 2, 28, 20, 0)},
        {"2025-03-01T10:00-1400", utc(2025, 3, 2, 0, 0)},
        {"2025-03-01T10:00+05:45", utc(2025, 3, 1, 4, 15)},
    };
    for (const auto& [text, utcMs] : read)
        EXPECT_EQ(TimeArgumentMs(QString::fromLatin1(text)), utcMs) << text;
    // Refused: hour 24 with any later minute, second or millisecond, hour 25, offsets beyond 14
    // hours (+14:30, -14:01, +25:00), offset minutes of 60 or 99, 30 February and minute 60.
    for (const char* refused : {"2025-03-01 24:01", "2025-03-01 24:00:01", "2025-03-01 24:00:00.001", "2025-03-01 25:00",
                                "2025-03-01T10:00+14:30", "2025-03-01T10:00-14:01", "2025-03-01T10:00+25:00",
                                "2025-03-01T10:00+05:60", "2025-03-01T10:00+0599", "2022-02-30", "2022-01-26 19:60"})
        EXPECT_EQ(TimeArgumentMs(QString::fromLatin1(refused)), std::nullopt) << refused;
}

// The file appears with the first archive; its tables are the schema's, and a user reads
// the fields as numbers with plain SQL.
TEST_F(SqliteArchiveTest, AFrameIsKeptOnceWithEveryReceptionAndItsFieldsAsNumbers)
{
    EXPECT_FALSE(QFile::exists(path()));
    const auto archive = open();
    // Three receptions of beacon 1 by different stations, the last from another source and origin:
    // one frame with three receptions.
    const ArchiveWrite first = write(*archive, {entry(1, T0, QStringLiteral("DL1ABC")), entry(1, T0 + 5, QStringLiteral("OK1XYZ")),
                                                entry(1, T0 + 9, QStringLiteral("W1AW"), QStringLiteral("x.csv"),
                                                      ReceptionSource::SatnogsExport)});
    EXPECT_EQ(first.newFrames, 1);
    EXPECT_EQ(first.newReceptions, 3);
    // The DL1ABC reception at T0 is already there and adds nothing; beacon 2 is a new frame, so
    // the file ends with 2 frames and 4 receptions.
    const ArchiveWrite again = write(*archive, {entry(1, T0, QStringLiteral("DL1ABC")), entry(2, T0 + 30)});
    EXPECT_EQ(again.newFrames, 1) << "the same reception again adds nothing";
    EXPECT_EQ(again.newReceptions, 1);

    EXPECT_EQ(queryNumber(path(), "SELECT count(*) FROM telemetry"), 2);
    EXPECT_EQ(queryNumber(path(), "SELECT count(*) FROM reception"), 4);
    // Beacon 1's battery voltage is (1 + 60) / 20 = 3.05, and rx_time holds the ArchiveTimeText of
    // its first reception.
    EXPECT_EQ(queryNumber(path(), "SELECT count(*) FROM telemetry WHERE battery_volt = 3.05 AND rx_time = '2022-01-26 19:00:00.000'"), 1);
    EXPECT_EQ(queryNumber(path(), "SELECT schema_version FROM vornak_archive"), ARCHIVE_SCHEMA_VERSION);
}

// A frame's first reception is its earliest known one, whenever it was archived.
TEST_F(SqliteArchiveTest, TheFirstReceptionIsTheEarliestKnown)
{
    const auto archive = open();
    // Beacon 1 gets an unknown time and T0 + 60 s here, then T0 + 30 s in a later batch; the
    // earlier 30 s wins, and unknown times never displace known ones.
    write(*archive, {entry(1, std::nullopt), entry(1, T0 + 60000), entry(2, T0 + 1000)});
    write(*archive, {entry(1, T0 + 30000), entry(1, std::nullopt), entry(1, T0 + 45000)});
    EXPECT_EQ(readTimes(*archive), QStringList({"2@2022-01-26 19:00:01.000", "1@2022-01-26 19:00:30.000"}));
}

TEST_F(SqliteArchiveTest, RangesReadInclusiveFromExclusiveToAndUnknownTimesOnlyWhenOpen)
{
    const auto archive = open();
    // Beacons 4 and 6 share T0 + 1000; 3 and 7 have no known time.
    write(*archive, {entry(5, T0 + 2000), entry(3, std::nullopt), entry(4, T0 + 1000), entry(6, T0 + 1000), entry(7, std::nullopt)});
    // Known times come first in time order, with 4 before 6 as archived; frames of unknown time
    // follow, in archived order.
    EXPECT_EQ(readTimes(*archive), QStringList({"4@2022-01-26 19:00:01.000", "6@2022-01-26 19:00:01.000",
                                                "5@2022-01-26 19:00:02.000", "3@", "7@"}));
    // The until bound is exclusive, so beacon 5 at exactly T0 + 2000 is left out.
    EXPECT_EQ(readTimes(*archive, {T0 + 1000, T0 + 2000}), QStringList({"4@2022-01-26 19:00:01.000", "6@2022-01-26 19:00:01.000"}));
    // Any bound at all excludes frames of unknown time, even when the other end is open.
    EXPECT_EQ(readTimes(*archive, {T0 + 1001, std::nullopt}), QStringList({"5@2022-01-26 19:00:02.000"}));
    // Until T0 + 1000 exclusive leaves out 4 and 6, and nothing is earlier.
    EXPECT_EQ(readTimes(*archive, {std::nullopt, T0 + 1000}), QStringList());

    FieldSeries volts;
    QString why;
    // [T0, T0 + 2001) holds all three known times; each value is (n + 60) / 20 with n the beacon
    // number.
    ASSERT_TRUE(archive->ReadField(1, {T0, T0 + 2001}, volts, why)) << why.toStdString();
    EXPECT_EQ(volts.utcMs, (std::vector<qint64>{T0 + 1000, T0 + 1000, T0 + 2000}));
    EXPECT_EQ(volts.values, (std::vector<double>{(4 + 60) / 20.0, (6 + 60) / 20.0, (5 + 60) / 20.0}));
}

// Many rows archived out of the order of their times, two to an instant: a field comes in
// the order of time, equal instants in the order archived, read whole or in part.
TEST_F(SqliteArchiveTest, AFieldOfManyRowsComesInTheOrderOfTime)
{
    constexpr int ROWS = 30000;
    const auto archive = open();
    std::vector<std::pair<qint64, int>> expected;
    std::vector<ArchiveEntry> batch;
    for (int n = 0; n < ROWS; ++n) {
        // n / 2 gives two rows per second, and times fall as n rises: n = 0 and 1 get T0 + 30000
        // s, n = 29998 and 29999 get T0 + 15001 s.
        const qint64 rxMs = T0 + (ROWS - n / 2) * 1000LL;
        batch.push_back(entry(n, rxMs));
        expected.emplace_back(rxMs, n);
    }
    write(*archive, batch);
    // stable_sort keeps archived order among equal instants, which is the order the archive
    // promises for ties.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto expectedIn = [&](qint64 sinceMs, qint64 untilMs) {
        FieldSeries series;
        for (const auto& [rxMs, n] : expected) {
            if (rxMs >= sinceMs && rxMs < untilMs) {
                series.utcMs.push_back(rxMs);
                // Only the low byte of n reaches the voltage, so the expected value uses n & 0xFF:
                // n = 300 gives (44 + 60) / 20 = 5.2.
                series.values.push_back(((n & 0xFF) + 60) / 20.0);
            }
        }
        return series;
    };

    // The first range ends at T0 + 30001 s, past the latest time of T0 + 30000 s, so it holds
    // every row; each expected series is built with the same inclusive-from, exclusive-until test.
    for (const auto& [sinceMs, untilMs] : {std::pair{T0, T0 + (ROWS + 1) * 1000LL}, std::pair{T0 + 5000, T0 + 10000}}) {
        FieldSeries volts;
        QString why;
        ASSERT_TRUE(archive->ReadField(1, {sinceMs, untilMs}, volts, why)) << why.toStdString();
        const FieldSeries wanted = expectedIn(sinceMs, untilMs);
        EXPECT_EQ(volts.utcMs, wanted.utcMs);
        EXPECT_EQ(volts.values, wanted.values);
    }

    const auto framesIn = [&](const TimeRange& range) {
        std::vector<std::pair<qint64, int>> frames;
        QString why;
        EXPECT_TRUE(archive->ReadFrames(range, [&](const BeaconFrame& frame, qint64 utcMs) {
            // Bytes 31 and 32, high byte first, rebuild the beacon number, since numbers up to
            // 29999 need two bytes.
            frames.emplace_back(utcMs, (frame[31] << 8) | frame[32]);
        }, why)) << why.toStdString();
        return frames;
    };
    EXPECT_EQ(framesIn({}), expected) << "whole frames come in the same order";
    std::vector<std::pair<qint64, int>> from5s;
    std::copy_if(expected.begin(), expected.end(), std::back_inserter(from5s), [](const auto& f) { return f.first >= T0 + 5000; });
    EXPECT_EQ(framesIn({T0 + 5000, std::nullopt}), from5s);
}

// An archive of the first schema, whose time index held no frames, is brought up to date
// in place the first time it is opened, its records as they were.
TEST_F(SqliteArchiveTest, AnArchiveOfAnEarlierSchemaIsUpgradedInPlace)
{
    // The archive is a temporary here, so it is closed at the end of this statement before the raw
    // SQL rewrites its file.
    write(*open(), {entry(2, T0 + 2000), entry(1, T0 + 1000), entry(3, std::nullopt)});
    // executeSql gives an empty text on success.
    EXPECT_EQ(executeSql(path(), BACK_TO_SCHEMA_1), QString());
    // An index whose SQL mentions frame is the current schema's; the first schema's index covered
    // rx_time alone.
    const char* indexHoldsFrames = "SELECT count(*) FROM sqlite_master WHERE name = 'telemetry_rx_time' AND sql LIKE '%frame%'";
    ASSERT_EQ(queryNumber(path(), indexHoldsFrames), 0);

    const auto archive = open();
    EXPECT_EQ(queryNumber(path(), "SELECT schema_version FROM vornak_archive"), ARCHIVE_SCHEMA_VERSION);
    EXPECT_EQ(queryNumber(path(), indexHoldsFrames), 1);
    EXPECT_EQ(queryNumber(path(), "SELECT count(*) FROM sqlite_master WHERE name IN ('alarm', 'event', 'tle')"), 3);
    // The three older receptions gain the new columns, all NULL.
    EXPECT_EQ(queryNumber(path(), "SELECT count(*) FROM reception WHERE sunlit IS NULL AND range_rate_km_s IS NULL"), 3);
    EXPECT_EQ(readTimes(*archive), QStringList({QStringLiteral("1@") + QString::fromLatin1(ArchiveTimeText(T0 + 1000)),
                                                QStringLiteral("2@") + QString::fromLatin1(ArchiveTimeText(T0 + 2000)),
                                                QStringLiteral("3@")}));
    // After the upgrade the archive still takes new frames.
    EXPECT_EQ(write(*archive, {entry(4, T0)}).newFrames, 1);
}

// The newest reception of a source up to a bound (inclusive), and how many of that source's
// are dated later: those of other sources and unknown instants count for neither.
TEST_F(SqliteArchiveTest, TheNewestReceptionOfASourceUpToABound)
{
    const auto archive = open();
    // Both fields are preset to values a correct answer would not give, so each call must
    // overwrite them even when nothing is found.
    NewestUpTo found{T0, -1};
    QString why;
    ASSERT_TRUE(archive->NewestReception(ReceptionSource::SatnogsDb, T0, found, why)) << why.toStdString();
    EXPECT_EQ(found.newestMs, std::nullopt);
    EXPECT_EQ(found.later, 0);
    const qint64 farFuture = *TimeArgumentMs(QStringLiteral("9999-12-31T22:59:59Z"));
    const auto fromDb = [](int n, std::optional<qint64> rxMs) { return entry(n, rxMs, {}, QStringLiteral("db"), ReceptionSource::SatnogsDb); };
    // Beacon 4 has no time and beacon 5 comes from a KISS file, so neither counts toward the
    // SatNOGS database source.
    write(*archive, {fromDb(1, T0 + 5000), fromDb(2, T0 + 9000), fromDb(3, farFuture), fromDb(4, std::nullopt), entry(5, T0 + 99000)});
    const struct {
        qint64 notAfterMs;
        std::optional<qint64> newestMs;
        qint64 later;
    } cases[] = {
        {T0 + 9000, T0 + 9000, 1},
        {T0 + 8999, T0 + 5000, 2},
        {T0 + 99000, T0 + 9000, 1},
        {T0, std::nullopt, 3},
        {farFuture, farFuture, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(archive->NewestReception(ReceptionSource::SatnogsDb, c.notAfterMs, found, why)) << why.toStdString();
        EXPECT_EQ(found.newestMs, c.newestMs) << c.notAfterMs - T0;
        EXPECT_EQ(found.later, c.later) << c.notAfterMs - T0;
    }
}

// What is kept for an unreachable team archive comes back whole, in order, once, whatever
// spelling of the team archive's URI it was kept under, and is forgotten only when released.
TEST_F(SqliteArchiveTest, ReceptionsKeptForTheTeamArchiveComeBackUntilReleased)
{
    const auto archive = open();
    // Two spellings of one team archive; the test expects receptions kept under either to be one
    // set.
    const QString team = QStringLiteral("postgresql://vornak@127.0.0.1:55432/team");
    const QString sameTeam = QStringLiteral("postgresql://vornak@localhost/team");
    QString why;
    ASSERT_TRUE(archive->KeepForTeam(team, std::vector{entry(1, T0, QStringLiteral("DL1ABC")), entry(2, std::nullopt)}, why));
    // The same reception kept again for the same team archive adds no row.
    ASSERT_TRUE(archive->KeepForTeam(team, std::vector{entry(1, T0, QStringLiteral("DL1ABC"))}, why)) << "kept once";
    ASSERT_TRUE(archive->KeepForTeam(sameTeam, std::vector{entry(2, std::nullopt), entry(3, T0 + 5)}, why));
    qint64 waiting = 0;
    ASSERT_TRUE(archive->CountWaiting(waiting, why));
    // Beacon 1 at T0, beacon 2 of unknown time and beacon 3: beacon 2, kept under both spellings,
    // counts once.
    EXPECT_EQ(waiting, 3);
    std::vector<qint64> ids;
    std::vector<ArchiveEntry> entries;
    // Reads at most 10; ids[i] names the outbox row of entries[i], and Release takes those ids.
    ASSERT_TRUE(archive->ReadOutbox(10, ids, entries, why)) << why.toStdString();
    ASSERT_EQ(entries.size(), 3u) << "a reception kept under two names comes once";
    EXPECT_EQ(entries[0].frame, runBeacon(1));
    EXPECT_EQ(entries[0].station, QStringLiteral("DL1ABC"));
    EXPECT_EQ(entries[0].reception.utcMs, T0);
    EXPECT_EQ(entries[1].reception.utcMs, std::nullopt);
    EXPECT_EQ(entries[2].frame, runBeacon(3));
    // Releasing beacons 1 and 2 leaves only beacon 3 waiting.
    ASSERT_TRUE(archive->Release({ids[0], ids[1]}, why));
    ASSERT_TRUE(archive->CountWaiting(waiting, why));
    EXPECT_EQ(waiting, 1) << "released under every name";
    // Keeping for the team archive also writes the local archive, so all three frames read back.
    EXPECT_EQ(readTimes(*archive).size(), 3) << "the local archive keeps them too";
}

TEST_F(SqliteArchiveTest, AFileOfAnythingElseIsRefusedAndLeftAsItIs)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"text", [](const QString& file) {
             QFile text(file);
             text.open(QIODevice::WriteOnly);
             // 8192 bytes of 'x' in a plain text file.
             text.write(QByteArray(8192, 'x'));
         }, "cannot be read as a SQLite archive"},
        {"another program's", [](const QString& file) {
             executeSql(file, "CREATE TABLE contacts (call TEXT)");
         }, "holds another program's tables"},
        {"newer", [](const QString& file) {
             SqliteArchive made(file);
             QString ignored;
             made.Open(ignored);
             executeSql(file, "UPDATE vornak_archive SET schema_version = 99");
         }, "made by a newer version of this program (archive schema 99; this one knows up to 4)"},
        {"versionless", [](const QString& file) {
             SqliteArchive made(file);
             QString ignored;
             made.Open(ignored);
             executeSql(file, "DELETE FROM vornak_archive");
         }, "holds no schema version"},
        {"claimed by its application id", [](const QString& file) {
             executeSql(file, "PRAGMA application_id = 1234");
         }, "another program has claimed it (its application_id is 1234)"},
        {"claimed by its user version", [](const QString& file) {
             executeSql(file, "PRAGMA user_version = 7");
         }, "another program has claimed it (its user_version is 7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QString::fromLatin1(c.name));
        c.make(file);
        // The bytes before Open, compared with those after to show the refused file is untouched.
        const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        SqliteArchive archive(file);
        QString why;
        EXPECT_FALSE(archive.Open(why));
        EXPECT_TRUE(why.contains(QLatin1String(c.reason))) << why.toStdString();
        // Refused marks a lasting refusal, unlike the full disk below, where it stays false.
        EXPECT_TRUE(archive.Refused()) << "it will not cure itself";
        QFile after(file);
        after.open(QIODevice::ReadOnly);
        EXPECT_EQ(after.readAll(), before) << "left as it is";
    }
}

// A full disk fails a batch, or a release from the outbox, whole; the archive goes on once
// there is room.
TEST_F(SqliteArchiveTest, AFullDiskFailsAWriteOrAReleaseWholeAndTheArchiveGoesOnAfterwards)
{
    // A 32 MiB disk that the test can fill and free; without one the test is skipped.
    SmallDisk disk(32 * 1024 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Problem().toStdString();
    SqliteArchive archive(disk.FilePath(QStringLiteral("vornak-archive.sqlite")));
    QString why;
    ASSERT_TRUE(archive.Open(why)) << why.toStdString();
    write(archive, {entry(1, T0)});
    disk.Fill();
    std::vector<ArchiveEntry> big;
    // 2998 new beacons, numbers 2 to 2999, a batch too big for the filled disk.
    for (int n = 2; n < 3000; ++n)
        big.push_back(entry(n, T0 + n));
    ArchiveWrite added;
    EXPECT_FALSE(archive.Write(big, added, why));
    EXPECT_TRUE(why.contains(QLatin1String("full"))) << why.toStdString();
    // Nothing of the batch is counted, because it is written as one transaction or not at all.
    EXPECT_EQ(added.newFrames, 0);
    disk.Free();
    // Once the disk is freed the same batch goes in whole; with beacon 1 there are 2999 frames.
    EXPECT_EQ(write(archive, big).newFrames, 2998);
    EXPECT_EQ(readTimes(archive).size(), 2999);

    // A release whose COMMIT does not fit is rolled back on the same long-lived connection:
    // the outbox goes on once there is room, instead of failing every later transaction.
    ASSERT_TRUE(archive.KeepForTeam(QStringLiteral("postgresql://team/vornak"), big, why)) << why.toStdString();
    std::vector<qint64> ids;
    std::vector<ArchiveEntry> entries;
    ASSERT_TRUE(archive.ReadOutbox(3000, ids, entries, why)) << why.toStdString();
    disk.Fill();
    // The release fails on the full disk, but the same archive object must release the same ids
    // once there is room.
    EXPECT_FALSE(archive.Release(ids, why));
    EXPECT_TRUE(why.contains(QLatin1String("its disk is full"))) << why.toStdString();
    // A full disk is a passing failure, so Refused stays false and the archive remains usable.
    EXPECT_FALSE(archive.Refused()) << "a full disk may pass";
    disk.Free();
    ASSERT_TRUE(archive.Release(ids, why)) << why.toStdString();
    qint64 waiting = -1;
    ASSERT_TRUE(archive.CountWaiting(waiting, why)) << why.toStdString();
    EXPECT_EQ(waiting, 0);
}

// An upgrade that the disk has no room for is not done at all: the archive keeps its
// records and its schema, says that its disk is full, and is upgraded once there is room.
TEST_F(SqliteArchiveTest, AnUpgradeOnAFullDiskLeavesTheArchiveAsItWas)
{
    SmallDisk disk(32 * 1024 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString file = disk.FilePath(QStringLiteral("vornak-archive.sqlite"));
    std::vector<ArchiveEntry> batch;
    for (int n = 1; n < 3000; ++n)
        batch.push_back(entry(n, T0 + n));
    {
        SqliteArchive made(file);
        QString why;
        ASSERT_TRUE(made.Open(why)) << why.toStdString();
        // The archive is closed when this block ends, before the file is changed underneath it.
        write(made, batch);
    }
    const auto openFails = [&](const char* because) {
        SqliteArchive archive(file);
        QString why;
        EXPECT_FALSE(archive.Open(why));
        EXPECT_TRUE(why.contains(QLatin1String(because))) << why.toStdString();
        EXPECT_TRUE(why.contains(QLatin1String("its disk is full"))) << why.toStdString();
    };

    // With no other program on it, there is not even room to share its memory.
    ASSERT_EQ(executeSql(file, BACK_TO_SCHEMA_1), QString());
    disk.Fill();
    // With the disk full and no other connection, opening fails before any upgrade is tried.
    openFails("it cannot be read");
    disk.Free();

    // A reader keeps that memory, so the upgrade itself runs out of room.
    sqlite3* reader = nullptr;
    // A second, raw connection to the same file, left open while the disk is filled.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &reader), SQLITE_OK);
    // A read through it, so the later Open gets far enough to fail in the upgrade itself.
    ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM telemetry", nullptr, nullptr, nullptr), SQLITE_OK);
    disk.Fill();
    openFails("its schema could not be upgraded");
    disk.Free();
    // The reader is closed only after the failed upgrade, so it is present throughout.
    sqlite3_close(reader);

    const char* indexHoldsFrames = "SELECT count(*) FROM sqlite_master WHERE name = 'telemetry_rx_time' AND sql LIKE '%frame%'";
    // The failed upgrade left the first schema, its old index and all 2999 frames.
    EXPECT_EQ(queryNumber(file, "SELECT schema_version FROM vornak_archive"), 1);
    EXPECT_EQ(queryNumber(file, indexHoldsFrames), 0);
    EXPECT_EQ(queryNumber(file, "SELECT count(*) FROM telemetry"), 2999);

    SqliteArchive archive(file);
    QString why;
    // With room again, the same file opens and is upgraded in place.
    ASSERT_TRUE(archive.Open(why)) << why.toStdString();
    EXPECT_EQ(queryNumber(file, "SELECT schema_version FROM vornak_archive"), ARCHIVE_SCHEMA_VERSION);
    EXPECT_EQ(queryNumber(file, indexHoldsFrames), 1);
    EXPECT_EQ(readTimes(archive).size(), 2999);
}

// An archive that cannot be written says why, and its file stays as it was.
TEST_F(SqliteArchiveTest, AReadOnlyArchiveSaysSoAndIsLeftAsItIs)
{
    // An 8 MiB disk that can be made read-only; without one the test is skipped.
    SmallDisk disk(8 * 1024 * 1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString file = disk.FilePath(QStringLiteral("vornak-archive.sqlite"));
    {
        SqliteArchive made(file);
        QString why;
        ASSERT_TRUE(made.Open(why)) << why.toStdString();
        write(made, {entry(1, T0), entry(2, T0 + 1000)});
    }
    // The bytes before the disk becomes read-only, compared with the bytes afterwards.
    const QByteArray before = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ASSERT_TRUE(disk.MakeReadOnly());

    SqliteArchive archive(file);
    QString why;
    ArchiveWrite added;
    // Write runs only if Open succeeds; whichever fails sets why, and the exact message is
    // expected either way.
    const bool written = archive.Open(why) && archive.Write(std::vector{entry(3, T0 + 2000)}, added, why);
    EXPECT_FALSE(written);
    EXPECT_EQ(why, QStringLiteral("it is read-only: the file or its disk cannot be written"));
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Whether Open or Write failed, the file's bytes are unchanged.
    EXPECT_EQ(after.readAll(), before);
}

} // namespace
