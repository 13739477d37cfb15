#pragma once

#include <QString>
#include <QStringList>

// The archive's tables, the same in SQLite and PostgreSQL but for their types:
//   vornak_archive  the schema's version
//   telemetry       one row per frame: id (the order archived), rx_time and rx_text (its
//                   first reception's instant and time text), obc_time (the on-board clock),
//                   frame (the bytes), and every field as a number, in a column named after
//                   its caption
//   reception       every reception of a frame: station, rx_time, rx_text, source, origin
//   team_outbox     receptions kept locally while the team archive could not be reached
// Instants are timestamptz in PostgreSQL and UTC text "YYYY-MM-DD HH:MM:SS.sss" in SQLite,
// which sorts and compares as time.
enum class SqlDialect { Sqlite, Postgres };

// 2: the time index holds the frames.
constexpr int ARCHIVE_SCHEMA_VERSION = 2;

// The statements that make the schema's tables and indexes in an empty database.
QStringList ArchiveSchemaStatements(SqlDialect dialect);
// The statements that bring a schema of an earlier version to this one, in both dialects.
QStringList ArchiveUpgradeStatements(int fromVersion);

// "rx_time, rx_text, obc_time, frame, battery_volt, ...": the telemetry columns a frame's
// row is written to, in that order.
QString TelemetryColumnList();
