#include <latch>
#include <thread>

#include "core/FieldColumns.h"
#include "archive/ArchiveSchema.h"
#include "archive/PostgresFixture.h"

namespace {

TEST(PostgresArchiveName, IsTheUriWithoutItsPassword)
{
    const struct {
        const char* uri;
        const char* name;
    } cases[] = {
        {"postgresql://station:secret@db.example.org:5433/vornak?sslmode=require",
         "postgresql://station@db.example.org:5433/vornak?sslmode=require"},
        {"postgres://station@/vornak?host=/run/postgresql&password=secret", "postgres://station@/vornak?host=/run/postgresql"},
        {"postgresql:///vornak?password=secret&sslpassword=key&sslmode=disable", "postgresql:///vornak?sslmode=disable"},
        {"postgresql://station:p%40ss?word@db.example.org/vornak", "postgresql://station@db.example.org/vornak"},
        {"postgresql://db.example.org/vornak?connect_timeout=3", "postgresql://db.example.org/vornak?connect_timeout=3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostgresArchive(QString::fromUtf8(c.uri)).Name(), QString::fromUtf8(c.name)) << c.uri;
}

using PostgresArchiveTest = PostgresTest;

// Stations started together on an empty database make the schema once, under the lock.
TEST_F(PostgresArchiveTest, StationsStartingTogetherMakeTheSchemaOnce)
{
    constexpr int STATIONS = 6;
    std::latch start(STATIONS);
    std::vector<QString> problems(STATIONS);
    std::vector<std::thread> stations;
    for (int s = 0; s < STATIONS; ++s) {
        stations.emplace_back([&, s] {
            PostgresArchive archive(uri());
            start.arrive_and_wait();
            QString why;
            if (!archive.Open(why))
                problems[static_cast<std::size_t>(s)] = why;
        });
    }
    for (std::thread& station : stations)
        station.join();
    for (const QString& problem : problems)
        EXPECT_EQ(problem.toStdString(), "");
    EXPECT_EQ(rows(QStringLiteral("SELECT schema_version FROM vornak_archive")), std::to_string(ARCHIVE_SCHEMA_VERSION));
    EXPECT_EQ(rows(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY 1")),
              "alarm|event|reception|team_alarm_outbox|team_event_outbox|team_outbox|telemetry|tle|vornak_archive");
}

// A database of the first schema, whose time index held no frames, is brought up to date
// in place when it is next opened, its records as they were.
TEST_F(PostgresArchiveTest, ADatabaseOfAnEarlierSchemaIsUpgradedInPlace)
{
    write(*open(), {entryOf(numberedFrame(2), QStringLiteral("A"), T0_MS + 20), entryOf(numberedFrame(1), QStringLiteral("A"), T0_MS)});
    PostgresSession admin(uri());
    ASSERT_TRUE(admin.Run(QStringLiteral("DROP INDEX telemetry_rx_time; CREATE INDEX telemetry_rx_time ON telemetry (rx_time); "
                                         "DROP TABLE team_alarm_outbox, team_event_outbox, alarm, event, tle; "
                                         "ALTER TABLE reception DROP COLUMN latitude, DROP COLUMN longitude, DROP COLUMN altitude_km, "
                                         "DROP COLUMN sunlit, DROP COLUMN beta_deg, DROP COLUMN elevation_deg, DROP COLUMN azimuth_deg, "
                                         "DROP COLUMN range_km, DROP COLUMN range_rate_km_s; "
                                         "UPDATE vornak_archive SET schema_version = 1")))
        << admin.Error().toStdString();
    const QString indexHoldsFrames = QStringLiteral("SELECT indexdef LIKE '%frame%' FROM pg_indexes WHERE indexname = 'telemetry_rx_time'");
    ASSERT_EQ(rows(indexHoldsFrames), "f");

    const auto archive = open();
    EXPECT_EQ(rows(QStringLiteral("SELECT schema_version FROM vornak_archive")), std::to_string(ARCHIVE_SCHEMA_VERSION));
    EXPECT_EQ(rows(indexHoldsFrames), "t");
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename IN ('alarm', 'event', 'tle')")), "3");
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM reception WHERE sunlit IS NULL AND range_rate_km_s IS NULL")), "2");
    std::vector<qint64> times;
    QString why;
    ASSERT_TRUE(archive->ReadFrames({}, [&](const BeaconFrame&, qint64 utcMs) { times.push_back(utcMs); }, why)) << why.toStdString();
    EXPECT_EQ(times, (std::vector<qint64>{T0_MS, T0_MS + 20}));
}

// Instants as timestamptz, the frame as bytea, every field as a double precision number in
// a column named after its caption, holding the number the decoder shows.
TEST_F(PostgresArchiveTest, AFrameIsKeptWithItsFieldsAsNumbersInColumnsNamedAfterTheirCaptions)
{
    const Beacon frame = makeBeacon({{20, 0xB7}, {25, 0x3C}, {30, 0x2A}, {31, 0x5F}, {40, 0x81}, {50, 0xFF}});
    const auto archive = open();
    write(*archive, {entryOf(frame, QStringLiteral("DK0VOR"), T0_MS)});

    QStringList expected{QStringLiteral("id bigint"), QStringLiteral("rx_time timestamp with time zone"),
                         QStringLiteral("rx_text text"), QStringLiteral("obc_time timestamp with time zone"),
                         QStringLiteral("frame bytea")};
    for (const QString& field : FieldColumns())
        expected << field + QStringLiteral(" double precision");
    EXPECT_EQ(rows(QStringLiteral("SELECT column_name || ' ' || data_type FROM information_schema.columns "
                                  "WHERE table_name = 'telemetry' ORDER BY ordinal_position")),
              expected.join(u'|').toStdString());
    EXPECT_TRUE(expected.contains(QStringLiteral("battery_volt double precision")));
    EXPECT_TRUE(expected.contains(QStringLiteral("f_5v_bus_curr_4_6 double precision")));

    const TelemetryRecord record = recordOf(frame);
    ASSERT_TRUE(ObcTime(record));
    for (int field = 0; field < FIELD_COUNT; ++field) {
        const QString name = FieldColumns()[static_cast<std::size_t>(field)];
        EXPECT_EQ(QString::fromStdString(rows(QStringLiteral("SELECT %1 FROM telemetry").arg(name))).toDouble(),
                  FieldValue(field, record)) << name.toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT upper(encode(frame, 'hex')) FROM telemetry")), beaconHex(frame).toStdString());
    EXPECT_EQ(rows(QStringLiteral("SELECT rx_time = '2022-01-26 19:39:39+00' FROM telemetry")), "t");
    EXPECT_EQ(rows(QStringLiteral("SELECT (extract(epoch FROM obc_time) * 1000)::bigint FROM telemetry")),
              std::to_string(ObcTime(record)->toMSecsSinceEpoch()));
}

// One frame heard by three stations: once in telemetry, three receptions; a reception
// given again, in the same batch or a later one, is the same one.
TEST_F(PostgresArchiveTest, AFrameIsKeptOnceWithEveryReception)
{
    const Beacon frame = numberedFrame(1);
    const auto archive = open();
    const ArchiveEntry first = entryOf(frame, QStringLiteral("DK0VOR"), T0_MS);
    ArchiveWrite added = write(*archive, {first, first});
    EXPECT_EQ(added.newFrames, 1);
    EXPECT_EQ(added.newReceptions, 1);

    added = write(*archive, {entryOf(frame, QStringLiteral("OK1ABC"), T0_MS + 400), first,
                             entryOf(frame, QStringLiteral("W1XYZ"), T0_MS + 900, ReceptionSource::SatnogsDb, QStringLiteral("db.satnogs.org"))});
    EXPECT_EQ(added.newFrames, 0);
    EXPECT_EQ(added.newReceptions, 2);

    added = write(*archive, {first});
    EXPECT_EQ(added.newFrames, 0);
    EXPECT_EQ(added.newReceptions, 0);

    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM telemetry")), "1");
    EXPECT_EQ(rows(QStringLiteral("SELECT station || ' ' || source || ' ' || origin FROM reception ORDER BY station")),
              "DK0VOR live kiss-server:8001|OK1ABC live kiss-server:8001|W1XYZ satnogs-db db.satnogs.org");
    EXPECT_EQ(rows(QStringLiteral("SELECT count(DISTINCT telemetry_id) FROM reception")), "1");
}

// A frame's first reception is its earliest known instant, whatever order the receptions
// come in; an unknown one never replaces a known one, and among unknown ones the first
// archived stays. Each case is one frame, its receptions written in batches.
TEST_F(PostgresArchiveTest, TheFirstReceptionIsTheEarliestKnownInstant)
{
    using Batch = std::vector<std::pair<const char*, std::optional<qint64>>>;
    const struct {
        const char* what;
        std::vector<Batch> batches;
        const char* first;
    } cases[] = {
        {"an earlier one later", {{{"A", T0_MS + 10}}, {{"B", T0_MS}}}, "B"},
        {"a later one later", {{{"A", T0_MS}}, {{"B", T0_MS + 10}}}, "A"},
        {"the same instant later", {{{"A", T0_MS}}, {{"B", T0_MS}}}, "A"},
        {"an unknown one later", {{{"A", T0_MS}}, {{"B", std::nullopt}}}, "A"},
        {"a known one after an unknown one", {{{"A", std::nullopt}}, {{"B", T0_MS}}}, "B"},
        {"two unknown ones", {{{"A", std::nullopt}}, {{"B", std::nullopt}}}, "A"},
        {"in one batch, the earliest", {{{"A", T0_MS + 10}, {"B", std::nullopt}, {"C", T0_MS}, {"D", T0_MS}}}, "C"},
        {"in one batch, two unknown ones", {{{"A", std::nullopt}, {"B", std::nullopt}}}, "A"},
        {"an earlier one in a batch of later ones", {{{"A", T0_MS + 5}}, {{"B", T0_MS + 9}, {"C", T0_MS + 1}, {"D", T0_MS + 3}}}, "C"},
    };
    const auto archive = open();
    int number = 0;
    for (const auto& c : cases) {
        const Beacon frame = numberedFrame(++number);
        std::optional<qint64> expectedMs;
        for (const Batch& batch : c.batches) {
            std::vector<ArchiveEntry> entries;
            for (const auto& [station, utcMs] : batch) {
                entries.push_back(entryOf(frame, QString::fromLatin1(station), utcMs));
                if (QByteArray(station) == c.first)
                    expectedMs = utcMs;
            }
            write(*archive, entries);
        }
        const ArchiveEntry expected = entryOf(frame, QString::fromLatin1(c.first), expectedMs);
        QString why;
        int found = 0;
        ASSERT_TRUE(archive->ReadFirstReceptions({}, [&](const TelemetryRecord& record) {
            if (record.frame != frame)
                return;
            ++found;
            EXPECT_EQ(record.reception.text.toStdString(), expected.reception.text.toStdString()) << c.what;
            EXPECT_EQ(record.reception.utcMs, expectedMs) << c.what;
        }, why)) << why.toStdString();
        EXPECT_EQ(found, 1) << c.what;
    }
}

// Frames read back at their first reception within a range: since inclusive, until
// exclusive, ordered by instant and then in the order archived; unknown instants only for
// an open range, last. Frames 5 and 6 come after 3 and 4 in their batch but sort before
// them by their bytes: only the order archived puts them after.
class PostgresRangeTest : public PostgresTest {
protected:
    void SetUp() override
    {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        archive = open();
        write(*archive, {entryOf(frames[1], QStringLiteral("A"), T0_MS + 20), entryOf(frames[2], QStringLiteral("A"), T0_MS),
                         entryOf(frames[3], QStringLiteral("A"), T0_MS + 10), entryOf(frames[4], QStringLiteral("A"), std::nullopt),
                         entryOf(frames[5], QStringLiteral("A"), T0_MS + 10), entryOf(frames[6], QStringLiteral("A"), std::nullopt)});
        write(*archive, {entryOf(frames[7], QStringLiteral("A"), T0_MS + 30),
                         entryOf(frames[2], QStringLiteral("B"), T0_MS + 50, ReceptionSource::KissFile, QStringLiteral("pass.kss")),
                         entryOf(frames[7], QStringLiteral("B"), T0_MS + 40, ReceptionSource::KissFile, QStringLiteral("pass.kss"))});
    }

    std::vector<int> numbersIn(const TimeRange& range)
    {
        std::vector<int> numbers;
        QString why;
        EXPECT_TRUE(archive->ReadFirstReceptions(range, [&](const TelemetryRecord& record) {
            numbers.push_back(static_cast<int>(std::find(frames.begin(), frames.end(), record.frame) - frames.begin()));
        }, why)) << why.toStdString();
        return numbers;
    }

    const std::vector<Beacon> frames = {numberedFrame(0), numberedFrame(0x30), numberedFrame(0x31), numberedFrame(0x50),
                                        numberedFrame(0x51), numberedFrame(0x10), numberedFrame(0x11), numberedFrame(0x60)};
    std::unique_ptr<PostgresArchive> archive;
};

TEST_F(PostgresRangeTest, FramesComeAtTheirFirstReceptionWithinTheRange)
{
    const struct {
        TimeRange range;
        std::vector<int> frames;
    } cases[] = {
        {{}, {2, 3, 5, 1, 7, 4, 6}},
        {{T0_MS + 10, std::nullopt}, {3, 5, 1, 7}},
        {{std::nullopt, T0_MS + 20}, {2, 3, 5}},
        {{T0_MS + 10, T0_MS + 30}, {3, 5, 1}},
        {{T0_MS + 11, T0_MS + 20}, {}},
        {{T0_MS + 31, std::nullopt}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numbersIn(c.range), c.frames) << (c.range.sinceMs ? *c.range.sinceMs - T0_MS : -1) << " to "
                                                << (c.range.untilMs ? *c.range.untilMs - T0_MS : -1);
    }
}

TEST_F(PostgresRangeTest, AFieldComesAsNumbersAtTheFirstReceptions)
{
    const int field = 5;
    const auto valueOf = [&](int n) { return FieldValue(field, recordOf(frames[static_cast<std::size_t>(n)])); };
    const struct {
        TimeRange range;
        std::vector<qint64> offsetsMs;
        std::vector<int> frames;
    } cases[] = {
        {{}, {0, 10, 10, 20, 30}, {2, 3, 5, 1, 7}},
        {{T0_MS + 10, T0_MS + 30}, {10, 10, 20}, {3, 5, 1}},
        {{T0_MS + 40, std::nullopt}, {}, {}},
    };
    for (const auto& c : cases) {
        FieldSeries series;
        QString why;
        ASSERT_TRUE(archive->ReadField(field, c.range, series, why)) << why.toStdString();
        std::vector<qint64> expectedMs;
        std::vector<double> expectedValues;
        for (std::size_t k = 0; k < c.frames.size(); ++k) {
            expectedMs.push_back(T0_MS + c.offsetsMs[k]);
            expectedValues.push_back(valueOf(c.frames[k]));
        }
        EXPECT_EQ(series.utcMs, expectedMs);
        EXPECT_EQ(series.values, expectedValues);
    }
}

// The newest reception of a source up to a bound (inclusive), first or not, and how many of
// that source's are dated later; none from a source that gave none, and unknown instants
// count for neither.
TEST_F(PostgresRangeTest, TheNewestReceptionOfASourceUpToABound)
{
    const struct {
        ReceptionSource source;
        qint64 notAfterMs;
        std::optional<qint64> newestMs;
        qint64 later;
    } cases[] = {
        {ReceptionSource::Live, T0_MS + 1000, T0_MS + 30, 0},
        {ReceptionSource::Live, T0_MS + 20, T0_MS + 20, 1},
        {ReceptionSource::Live, T0_MS + 19, T0_MS + 10, 2},
        {ReceptionSource::Live, T0_MS - 1, std::nullopt, 5},
        {ReceptionSource::KissFile, T0_MS + 1000, T0_MS + 50, 0},
        {ReceptionSource::KissFile, T0_MS + 45, T0_MS + 40, 1},
        {ReceptionSource::SatnogsExport, T0_MS, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        NewestUpTo found{-1, -1};
        QString why;
        ASSERT_TRUE(archive->NewestReception(c.source, c.notAfterMs, found, why)) << why.toStdString();
        EXPECT_EQ(found.newestMs, c.newestMs) << SourceName(c.source).toStdString() << " up to " << c.notAfterMs - T0_MS;
        EXPECT_EQ(found.later, c.later) << SourceName(c.source).toStdString() << " up to " << c.notAfterMs - T0_MS;
    }
}

// Texts from outside are kept as they came; a NUL, which PostgreSQL text cannot hold, does
// not cost the batch.
TEST_F(PostgresArchiveTest, TextsAreKeptAsTheyCame)
{
    const auto archive = open();
    const QString time = QStringLiteral("26.01.2022 19:39 Uhr – Überflug ✓");
    const ArchiveEntry entry{numberedFrame(7), Reception(time), QStringLiteral("DL0ÄÖ"), ReceptionSource::KissFile,
                             QString::fromUtf8("pass\0one.kss", 12), {}, std::nullopt};
    const ArchiveWrite added = write(*archive, {entry});
    EXPECT_EQ(added.newReceptions, 1);

    QStringList times;
    QString why;
    ASSERT_TRUE(archive->ReadFirstReceptions({}, [&](const TelemetryRecord& record) { times << record.reception.text; }, why))
        << why.toStdString();
    EXPECT_EQ(times.join(u'|').toStdString(), time.toStdString());
    EXPECT_EQ(rows(QStringLiteral("SELECT station || ' ' || origin FROM reception")), "DL0ÄÖ pass\uFFFDone.kss");
}

} // namespace
