#include "archive/ArchiveSchema.h"

#include "core/FieldColumns.h"

namespace {

// Frames in order of time, read from the index alone: a tenth of the table's bytes.
const QString TIME_INDEX = QStringLiteral("CREATE INDEX telemetry_rx_time ON telemetry (rx_time, id, frame)");

} // namespace

QStringList ArchiveSchemaStatements(SqlDialect dialect)
{
    const bool sqlite = dialect == SqlDialect::Sqlite;
    const QString id = sqlite ? QStringLiteral("INTEGER PRIMARY KEY") : QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    const QString reference = sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    const QString instant = sqlite ? QStringLiteral("TEXT") : QStringLiteral("TIMESTAMPTZ");
    const QString bytes = sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
    const QString number = sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");

    QString fields;
    for (const QString& column : FieldColumns())
        fields += QStringLiteral(",\n  %1 %2").arg(column, number);
    return {
        QStringLiteral("CREATE TABLE vornak_archive (schema_version INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO vornak_archive (schema_version) VALUES (%1)").arg(ARCHIVE_SCHEMA_VERSION),
        QStringLiteral("CREATE TABLE telemetry (\n  id %1,\n  rx_time %2,\n  rx_text TEXT NOT NULL,\n  obc_time %2,\n"
                       "  frame %3 NOT NULL UNIQUE%4\n)").arg(id, instant, bytes, fields),
        TIME_INDEX,
        QStringLiteral("CREATE TABLE reception (\n  id %1,\n  telemetry_id %2 NOT NULL REFERENCES telemetry (id),\n"
                       "  station TEXT NOT NULL,\n  rx_time %3,\n  rx_text TEXT NOT NULL,\n  source TEXT NOT NULL,\n"
                       "  origin TEXT NOT NULL,\n  UNIQUE (telemetry_id, station, rx_text, source, origin)\n)")
            .arg(id, reference, instant),
        QStringLiteral("CREATE TABLE team_outbox (\n  reception_id %1 NOT NULL REFERENCES reception (id),\n"
                       "  target TEXT NOT NULL,\n  PRIMARY KEY (reception_id, target)\n)").arg(reference),
    };
}

QStringList ArchiveUpgradeStatements(int fromVersion)
{
    QStringList statements;
    if (fromVersion < 2)
        statements << QStringLiteral("DROP INDEX telemetry_rx_time") << TIME_INDEX;
    statements << QStringLiteral("UPDATE vornak_archive SET schema_version = %1").arg(ARCHIVE_SCHEMA_VERSION);
    return statements;
}

QString TelemetryColumnList()
{
    QStringList columns{QStringLiteral("rx_time"), QStringLiteral("rx_text"), QStringLiteral("obc_time"), QStringLiteral("frame")};
    for (const QString& column : FieldColumns())
        columns << column;
    return columns.join(QStringLiteral(", "));
}
