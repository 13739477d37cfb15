/*
 * Builds the SQL that creates the archive schema and brings older versions up to date. Dialect
 * differences are confined to column types from typesOf, and every statement is assembled from
 * shared text so the two dialects keep the same tables. The table builders also serve the upgrade
 * path, where the same pieces are appended for each version step a database lacks.
 * TelemetryColumnList gives the telemetry columns that rows are written to.
 */
#include "archive/ArchiveSchema.h"

#include "archive/OrbitSql.h"
#include "core/FieldColumns.h"

namespace {

// Frames in order of time, read from the index alone: a tenth of the table's bytes.
const QString TIME_INDEX = QStringLiteral("CREATE INDEX telemetry_rx_time ON telemetry (rx_time, id, frame)");

// A dialect's words for the schema's kinds of column.
struct Types {
    QString id;
    QString reference;
    QString instant;
    QString bytes;
    QString number;
    QString flag;
};

Types typesOf(SqlDialect dialect)
{
    const bool sqlite = dialect == SqlDialect::Sqlite;
    // Values follow the field order id, reference, instant, bytes, number, flag; SQLite integers
    // and TEXT instants stand in for identity, timestamptz and boolean.
    return {sqlite ? QStringLiteral("INTEGER PRIMARY KEY") : QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY"),
            sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT"), sqlite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMPTZ"),
            sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA"), sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION"),
            sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BOOLEAN")};
}

// Schema 3: alarms and events, and the team outbox's notes of them.
QStringList judgementTables(SqlDialect dialect)
{
    const Types t = typesOf(dialect);
    return {
        QStringLiteral("CREATE TABLE alarm (\n  id %1,\n  column_name TEXT NOT NULL,\n  severity TEXT NOT NULL,\n"
                       "  limit_name TEXT NOT NULL,\n  threshold %2,\n  worst_value %2 NOT NULL,\n  start_time %3,\n  end_time %3,\n"
                       "  first_frame %4 NOT NULL REFERENCES telemetry (id),\n  last_frame %4 NOT NULL REFERENCES telemetry (id),\n"
                       "  end_frame %4 REFERENCES telemetry (id),\n  acknowledged_at %3,\n  acknowledged_by TEXT,\n"
                       "  UNIQUE (column_name, first_frame)\n)").arg(t.id, t.number, t.instant, t.reference),
        QStringLiteral("CREATE INDEX alarm_start_time ON alarm (start_time)"),
        QStringLiteral("CREATE TABLE event (\n  id %1,\n  kind TEXT NOT NULL,\n  rx_time %2,\n"
                       "  telemetry_id %3 NOT NULL REFERENCES telemetry (id),\n  detail TEXT NOT NULL,\n"
                       "  UNIQUE (kind, telemetry_id)\n)").arg(t.id, t.instant, t.reference),
        QStringLiteral("CREATE INDEX event_rx_time ON event (rx_time)"),
        QStringLiteral("CREATE TABLE team_alarm_outbox (alarm_id %1 PRIMARY KEY REFERENCES alarm (id))").arg(t.reference),
        QStringLiteral("CREATE TABLE team_event_outbox (event_id %1 PRIMARY KEY REFERENCES event (id))").arg(t.reference),
    };
}

// Schema 4: where the satellite was at each reception, a column per value.
QStringList orbitColumns(SqlDialect dialect)
{
    const Types t = typesOf(dialect);
    QStringList columns;
    // Only column definitions are built, so the same text serves inside CREATE TABLE reception and
    // after ALTER TABLE ADD COLUMN.
    for (const char* column : OrbitSql::COLUMNS)
        columns << QStringLiteral("%1 %2").arg(QLatin1String(column), qstrcmp(column, "sunlit") == 0 ? t.flag : t.number);
    return columns;
}

// Schema 4: every element set given, once each.
QStringList tleTable(SqlDialect dialect)
{
    const Types t = typesOf(dialect);
    return {
        QStringLiteral("CREATE TABLE tle (\n  id %1,\n  norad_id INTEGER NOT NULL,\n  epoch %2 NOT NULL,\n  name TEXT NOT NULL,\n"
                       "  line1 TEXT NOT NULL,\n  line2 TEXT NOT NULL,\n  source TEXT NOT NULL,\n  received_at %2 NOT NULL,\n"
                       "  UNIQUE (line1, line2)\n)").arg(t.id, t.instant),
        QStringLiteral("CREATE INDEX tle_epoch ON tle (epoch)"),
    };
}

} // namespace

QStringList ArchiveSchemaStatements(SqlDialect dialect)
{
    const Types t = typesOf(dialect);
    const QString& id = t.id;
    const QString& reference = t.reference;
    const QString& instant = t.instant;
    const QString& bytes = t.bytes;
    const QString& number = t.number;

    QString fields;
    // Each field column is written with its leading comma, so no trailing comma is left after the
    // last one, even with no field columns.
    for (const QString& column : FieldColumns())
        fields += QStringLiteral(",\n  %1 %2").arg(column, number);
    return QStringList{
        QStringLiteral("CREATE TABLE vornak_archive (schema_version INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO vornak_archive (schema_version) VALUES (%1)").arg(ARCHIVE_SCHEMA_VERSION),
        QStringLiteral("CREATE TABLE telemetry (\n  id %1,\n  rx_time %2,\n  rx_text TEXT NOT NULL,\n  obc_time %2,\n"
                       "  frame %3 NOT NULL UNIQUE%4\n)").arg(id, instant, bytes, fields),
        TIME_INDEX,
        QStringLiteral("CREATE TABLE reception (\n  id %1,\n  telemetry_id %2 NOT NULL REFERENCES telemetry (id),\n"
                       "  station TEXT NOT NULL,\n  rx_time %3,\n  rx_text TEXT NOT NULL,\n  source TEXT NOT NULL,\n"
                       "  origin TEXT NOT NULL,\n  %4,\n  UNIQUE (telemetry_id, station, rx_text, source, origin)\n)")
            .arg(id, reference, instant, orbitColumns(dialect).join(QStringLiteral(",\n  "))),
        QStringLiteral("CREATE TABLE team_outbox (\n  reception_id %1 NOT NULL REFERENCES reception (id),\n"
                       "  target TEXT NOT NULL,\n  PRIMARY KEY (reception_id, target)\n)").arg(reference),
    } + judgementTables(dialect) + tleTable(dialect);
}

QStringList ArchiveUpgradeStatements(SqlDialect dialect, int fromVersion)
{
    QStringList statements;
    // The steps are cumulative and run in order: version 2 gets judgement tables, orbit columns
    // and tle; version 4 gets only the version update.
    if (fromVersion < 2)
        statements << QStringLiteral("DROP INDEX telemetry_rx_time") << TIME_INDEX;
    if (fromVersion < 3)
        statements << judgementTables(dialect);
    if (fromVersion < 4) {
        for (const QString& column : orbitColumns(dialect))
            statements << QStringLiteral("ALTER TABLE reception ADD COLUMN ") + column;
        statements << tleTable(dialect);
    }
    statements << QStringLiteral("UPDATE vornak_archive SET schema_version = %1").arg(ARCHIVE_SCHEMA_VERSION);
    return statements;
}

QString TelemetryColumnList()
{
    // Follows the telemetry table's column order without the generated id.
    QStringList columns{QStringLiteral("rx_time"), QStringLiteral("rx_text"), QStringLiteral("obc_time"), QStringLiteral("frame")};
    for (const QString& column : FieldColumns())
        columns << column;
    return columns.join(QStringLiteral(", "));
}
