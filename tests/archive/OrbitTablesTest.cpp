#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include "archive/ArchiveOrbit.h"
#include "archive/EachArchive.h"
#include "orbit/IssSet.h"

namespace {

// The ISS-like set's epoch, 2024-03-01 12:00 UTC, and receptions a few hours either side.
constexpr qint64 EPOCH_MS = 1709294400000;
constexpr qint64 HOUR_MS = 3600000;
// Beside a station at the locator's centre of "DL1ABC-JO62rm".
const Geodetic BERLIN{52.5208333333, 13.4583333333, 0.034};

ArchiveEntry receptionAt(int n, qint64 utcMs, ReceptionSource source = ReceptionSource::Live,
                         const QString& station = QStringLiteral("DL1ABC"))
{
    return entryOf(numberedFrame(n), station, utcMs, source);
}

// The same behaviour from the station's SQLite file and the team's PostgreSQL database.
class OrbitTablesTest : public EachArchiveTest {
protected:
    // The first column of each row of a query, as a user of the archive reads it.
    QStringList column(const QString& sql)
    {
        if (isPostgres())
            return PostgresSession(server->Uri(QStringLiteral("archive"))).Column(sql).value_or(QStringList{QStringLiteral("failed")});
        QStringList values;
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        sqlite3_open_v2(QFile::encodeName(file()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            values << QStringLiteral("failed: ") + QString::fromUtf8(sqlite3_errmsg(db));
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return values;
    }
};

// Every set given is kept once, with where it came from, and read back by epoch.
TEST_P(OrbitTablesTest, ElementSetsAreKeptOnceEachAndReadByEpoch)
{
    const std::vector<TleSet> first = ParseTle(IssLinesAt("24062.50000000") + "ISS (ZARYA)\n" + ISS_LINES).sets;
    const std::vector<TleSet> second = ParseTle(ISS_LINES + IssLinesAt("24060.50000000")).sets;
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    qint64 added = -1;
    QString why;
    ASSERT_TRUE(archive->AddTles(first, QStringLiteral("satnogs-db"), EPOCH_MS, added, why)) << why.toStdString();
    EXPECT_EQ(added, 2);
    ASSERT_TRUE(archive->AddTles(second, QStringLiteral("/home/op/vornak.tle"), EPOCH_MS + HOUR_MS, added, why)) << why.toStdString();
    EXPECT_EQ(added, 1) << "a set held already is not kept again";

    std::vector<TleSet> sets;
    ASSERT_TRUE(archive->ReadTles(sets, why)) << why.toStdString();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].line1, second[1].line1);
    EXPECT_EQ(sets[1].name, "ISS (ZARYA)");
    EXPECT_EQ(sets[1].line2, first[1].line2);
    EXPECT_EQ(sets[2].line1, first[0].line1);
    EXPECT_EQ(column(QStringLiteral("SELECT source FROM tle ORDER BY epoch")),
              QStringList({QStringLiteral("/home/op/vornak.tle"), QStringLiteral("satnogs-db"), QStringLiteral("satnogs-db")}));
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT norad_id FROM tle")), QStringList{QStringLiteral("25544")});
}

// Where the satellite was is written beside each reception, and read with one join: the
// look angles only where the receiving station is known.
TEST_P(OrbitTablesTest, EachReceptionKeepsWhereTheSatelliteWas)
{
    const Orbit orbit({IssSet()});
    std::vector<ArchiveEntry> batch;
    for (int n = 0; n < 12; ++n) {
        ArchiveEntry entry = receptionAt(n, EPOCH_MS + n * 10 * 60000);
        entry.orbit = orbit.PointAt(static_cast<double>(*entry.reception.utcMs), n % 2 == 0 ? std::optional(BERLIN) : std::nullopt);
        batch.push_back(entry);
    }
    batch.push_back(receptionAt(12, EPOCH_MS));  // none known
    write(batch);

    int eclipsed = 0;
    for (const ArchiveEntry& entry : batch)
        eclipsed += entry.orbit && !entry.orbit->sunlit;
    ASSERT_GT(eclipsed, 0);
    ASSERT_LT(eclipsed, 12);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM telemetry t JOIN reception r ON r.telemetry_id = t.id WHERE NOT r.sunlit")),
              QStringList{QString::number(eclipsed)});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM reception WHERE elevation_deg IS NOT NULL")), QStringList{QStringLiteral("6")});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM reception WHERE latitude IS NULL AND sunlit IS NULL")), QStringList{QStringLiteral("1")});
    const OrbitPoint& third = *batch[2].orbit;
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM reception WHERE abs(latitude - (%1)) < 1e-9 AND abs(longitude - (%2)) < 1e-9 "
                                    "AND abs(altitude_km - (%3)) < 1e-9 AND abs(beta_deg - (%4)) < 1e-9 AND abs(elevation_deg - (%5)) < 1e-9 "
                                    "AND abs(azimuth_deg - (%6)) < 1e-9 AND abs(range_km - (%7)) < 1e-9 AND abs(range_rate_km_s - (%8)) < 1e-9")
                         .arg(third.subSatellite.latitudeDeg, 0, 'g', 17).arg(third.subSatellite.longitudeDeg, 0, 'g', 17)
                         .arg(third.subSatellite.altitudeKm, 0, 'g', 17).arg(third.betaAngleDeg, 0, 'g', 17)
                         .arg(third.look->elevationDeg, 0, 'g', 17).arg(third.look->azimuthDeg, 0, 'g', 17)
                         .arg(third.look->rangeKm, 0, 'g', 17).arg(third.look->rangeRateKmS, 0, 'g', 17)),
              QStringList{QStringLiteral("1")});
}

// New sets place again the receptions nearer to them than to any set before, and only
// those: each from its own station, a SatNOGS DB observer's from its locator.
TEST_P(OrbitTablesTest, NewSetsPlaceAgainTheReceptionsNearestToThem)
{
    write({receptionAt(1, EPOCH_MS - 30 * HOUR_MS), receptionAt(2, EPOCH_MS + HOUR_MS),
           receptionAt(3, EPOCH_MS + 2 * HOUR_MS, ReceptionSource::SatnogsDb, QStringLiteral("DL1ABC-JO62rm")),
           receptionAt(4, EPOCH_MS + 3 * HOUR_MS, ReceptionSource::SatnogsDb, QStringLiteral("anonymous")),
           receptionAt(5, EPOCH_MS + 40 * HOUR_MS)});
    StoredTles stored;
    QString why;
    const std::vector<TleSet> early = ParseTle(IssLinesAt("24060.00000000")).sets;  // 36 h before
    ASSERT_TRUE(StoreTles(*archive, early, QStringLiteral("early.tle"), EPOCH_MS, std::nullopt, stored, why)) << why.toStdString();
    EXPECT_EQ(stored.added, 1);
    EXPECT_EQ(stored.placed, 5) << "the first set is the nearest to every reception";
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM reception WHERE elevation_deg IS NULL AND latitude IS NOT NULL")),
              QStringList{QStringLiteral("4")}) << "only the observer with a locator is placed without the station";

    ASSERT_TRUE(StoreTles(*archive, std::vector{IssSet()}, QStringLiteral("satnogs-db"), EPOCH_MS, BERLIN, stored, why)) << why.toStdString();
    EXPECT_EQ(stored.added, 1);
    EXPECT_EQ(stored.placed, 4) << "the reception 30 h before the epoch stays with the earlier set (18 h before the new one's halfway)";
    ASSERT_TRUE(StoreTles(*archive, std::vector{IssSet()}, QStringLiteral("satnogs-db"), EPOCH_MS, BERLIN, stored, why)) << why.toStdString();
    EXPECT_EQ(stored.added, 0);
    EXPECT_EQ(stored.placed, 0) << "a set held already changes nothing";

    const Orbit orbit({IssSet()});
    const std::optional<OrbitPoint> own = orbit.PointAt(static_cast<double>(EPOCH_MS + HOUR_MS), BERLIN);
    const std::optional<OrbitPoint> observer = orbit.PointAt(static_cast<double>(EPOCH_MS + 2 * HOUR_MS), Geodetic{52.5208333333, 13.4583333333, 0});
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM reception WHERE (abs(elevation_deg - (%1)) < 1e-6) OR (abs(elevation_deg - (%2)) < 1e-6)")
                         .arg(own->look->elevationDeg, 0, 'g', 17).arg(observer->look->elevationDeg, 0, 'g', 17)),
              QStringList{QStringLiteral("2")});

    qint64 placed = 0;
    ASSERT_TRUE(PlaceAllReceptions(*archive, BERLIN, placed, why)) << why.toStdString();
    EXPECT_EQ(placed, 5);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM reception WHERE elevation_deg IS NOT NULL")), QStringList{QStringLiteral("4")})
        << "every reception but the anonymous observer's is seen from its station";
}

INSTANTIATE_TEST_SUITE_P(Archives, OrbitTablesTest, ::testing::Values("sqlite", "postgres"));

} // namespace
