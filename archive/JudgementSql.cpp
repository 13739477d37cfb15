/*
 * Holds the PostgreSQL statements for alarms and events and builds their filtered selects and the
 * clear-all list. These statements refer to telemetry by its frame value but store the telemetry
 * row's id.
 */
#include "archive/JudgementSql.h"

namespace JudgementSql {

// A state that arrives after a worse one (a red alarm told yellow again) keeps what the worse
// one crossed; one that arrives after the end changes nothing.
#define VORNAK_KEPT_IF_MILDER(column) \
    column " = CASE WHEN alarm.severity = 'red' AND excluded.severity <> 'red' THEN alarm." column " ELSE excluded." column " END"

// Inserts or extends the alarm keyed by column and first frame; $8, $9 and $10 are the first, last
// and end frames. No row is inserted unless the first and last frames exist, while the end frame
// may be null. An existing alarm stays red once red, and a red one told a milder severity keeps
// its limit, threshold and worst value. The WHERE skips the update, and so returns no id, when the
// alarm has ended and the new state has not.
const char* const UPSERT_ALARM =
    "INSERT INTO alarm (column_name, severity, limit_name, threshold, worst_value, start_time, end_time, first_frame, "
    "last_frame, end_frame) "
    "SELECT $1, $2, $3, $4, $5, $6, $7, f.id, l.id, e.id FROM telemetry AS f JOIN telemetry AS l ON l.frame = $9 "
    "LEFT JOIN telemetry AS e ON e.frame = $10 WHERE f.frame = $8 "
    "ON CONFLICT (column_name, first_frame) DO UPDATE SET "
    "severity = CASE WHEN alarm.severity = 'red' THEN 'red' ELSE excluded.severity END, "
    VORNAK_KEPT_IF_MILDER("limit_name") ", " VORNAK_KEPT_IF_MILDER("threshold") ", " VORNAK_KEPT_IF_MILDER("worst_value") ", "
    "end_time = excluded.end_time, last_frame = excluded.last_frame, end_frame = excluded.end_frame "
    "WHERE alarm.end_frame IS NULL OR excluded.end_frame IS NOT NULL "
    "RETURNING id";

#undef VORNAK_KEPT_IF_MILDER

// Nothing is inserted when frame $3 is not in telemetry, and a repeated kind and frame returns no
// id.
const char* const INSERT_EVENT =
    "INSERT INTO event (kind, rx_time, telemetry_id, detail) SELECT $1, $2, t.id, $4 FROM telemetry AS t WHERE t.frame = $3 "
    "ON CONFLICT (kind, telemetry_id) DO NOTHING RETURNING id";

const char* const ACKNOWLEDGE =
    "UPDATE alarm SET acknowledged_at = $3, acknowledged_by = $4 "
    "WHERE column_name = $1 AND first_frame = (SELECT id FROM telemetry WHERE frame = $2)";

namespace {

// " WHERE a AND b", the bounds as $1 and $2 where both are there, else $1.
QString whereOf(QStringList conditions, const QString& since, const QString& until, bool hasSince, bool hasUntil)
{
    // For alarms with both bounds this gives " WHERE (a.end_time IS NULL OR a.end_time >= $1) AND
    // a.start_time < $2"; with only until it gives " WHERE a.start_time < $1".
    if (hasSince)
        conditions << since.arg(QStringLiteral("$1"));
    if (hasUntil)
        conditions << until.arg(hasSince ? QStringLiteral("$2") : QStringLiteral("$1"));
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace

// An alarm is chosen when it overlaps [since, until): it is still open or ends at or after since,
// and it starts before until.
QString SelectAlarms(bool since, bool until, bool keptForTeam)
{
    return QStringLiteral("SELECT a.column_name, a.severity, a.limit_name, a.threshold, a.worst_value, a.start_time, a.end_time, "
                          "f.frame, l.frame, e.frame, a.acknowledged_at, a.acknowledged_by FROM alarm AS a "
                          "JOIN telemetry AS f ON f.id = a.first_frame JOIN telemetry AS l ON l.id = a.last_frame "
                          "LEFT JOIN telemetry AS e ON e.id = a.end_frame%1 ORDER BY a.start_time, a.id")
        .arg(whereOf(keptForTeam ? QStringList{QStringLiteral("a.id IN (SELECT alarm_id FROM team_alarm_outbox)")} : QStringList(),
                     QStringLiteral("(a.end_time IS NULL OR a.end_time >= %1)"), QStringLiteral("a.start_time < %1"), since, until));
}

QString SelectEvents(bool since, bool until, bool keptForTeam)
{
    return QStringLiteral("SELECT e.kind, e.rx_time, t.frame, e.detail FROM event AS e JOIN telemetry AS t ON t.id = e.telemetry_id"
                          "%1 ORDER BY e.rx_time, e.id")
        .arg(whereOf(keptForTeam ? QStringList{QStringLiteral("e.id IN (SELECT event_id FROM team_event_outbox)")} : QStringList(),
                     QStringLiteral("e.rx_time >= %1"), QStringLiteral("e.rx_time < %1"), since, until));
}

const QStringList& ClearAll()
{
    // The outbox tables are cleared before alarm and event, whose ids they list.
    static const QStringList statements{QStringLiteral("DELETE FROM team_alarm_outbox"), QStringLiteral("DELETE FROM team_event_outbox"),
                                        QStringLiteral("DELETE FROM alarm"), QStringLiteral("DELETE FROM event")};
    return statements;
}

} // namespace JudgementSql
