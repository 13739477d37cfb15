/*
 * Builds the orbit column text both archives share from COLUMNS, holds the element-set statements,
 * and turns the rows of SELECT_TLES, written out as text lines, back into sets through ParseTle.
 */
#include "archive/OrbitSql.h"

#include <QStringList>

namespace OrbitSql {

QString ColumnList(const QString& prefix)
{
    QStringList columns;
    for (const char* column : COLUMNS)
        columns << prefix + QLatin1String(column);
    return columns.join(QStringLiteral(", "));
}

QString Assignments()
{
    QStringList assignments;
    for (int k = 0; k < COLUMN_COUNT; ++k)
        assignments << QStringLiteral("%1 = $%2").arg(QLatin1String(COLUMNS[k])).arg(k + 1);
    return assignments.join(QStringLiteral(", "));
}

const char* const INSERT_TLE =
    "INSERT INTO tle (norad_id, epoch, name, line1, line2, source, received_at) VALUES ($1, $2, $3, $4, $5, $6, $7) "
    "ON CONFLICT (line1, line2) DO NOTHING RETURNING id";

const char* const SELECT_TLES = "SELECT name, line1, line2 FROM tle ORDER BY epoch, id";

std::vector<TleSet> ArchivedTles(std::string_view lines)
{
    return ParseTle(lines).sets;
}

} // namespace OrbitSql
