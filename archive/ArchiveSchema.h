#pragma once

#include <QString>
#include <QStringList>

// The archive's tables, the same in SQLite and PostgreSQL but for their types:
//   vornak_archive  the schema's version
//   telemetry       one row per frame: id (the order archived), rx_time and rx_text (its
//                   first reception's instant and time text), obc_time (the on-board clock),
//                   frame (the bytes), and every field as a number, in a column named after
//                   its caption
//   reception       every reception of a frame: station, rx_time, rx_text, source, origin, and
//                   where the satellite was then (latitude, longitude, altitude_km, sunlit,
//                   beta_deg; elevation_deg, azimuth_deg, range_km, range_rate_km_s from the
//                   receiving station), NULL while no element set is known
//   tle             every element set given: norad_id, epoch, name, line1, line2, source,
//                   received_at
//   team_outbox     receptions kept locally while the team archive could not be reached
//   alarm           every alarm: its field's column, severity (the worst), limit crossed,
//                   threshold, worst value, start and end instants, its first, last and
//                   end frames, and who acknowledged it when
//   event           every event: kind, instant, frame, detail
//   team_alarm_outbox, team_event_outbox  the alarms and events kept locally for the team
// Instants are timestamptz in PostgreSQL and UTC text "YYYY-MM-DD HH:MM:SS.sss" in SQLite,
// which sorts and compares as time.
enum class SqlDialect { Sqlite, Postgres };

// 2: the time index holds the frames. 3: alarms and events. 4: element sets, and the orbit
// beside each reception.
constexpr int ARCHIVE_SCHEMA_VERSION = 4;

// The statements that make the schema's tables and indexes in an empty database.
QStringList ArchiveSchemaStatements(SqlDialect dialect);
// The statements that bring a schema of an earlier version to this one, in both dialects.
QStringList ArchiveUpgradeStatements(SqlDialect dialect, int fromVersion);

// "rx_time, rx_text, obc_time, frame, battery_volt, ...": the telemetry columns a frame's
// row is written to, in that order.
QString TelemetryColumnList();
