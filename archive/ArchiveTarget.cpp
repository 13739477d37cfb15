/*
 * Turns a TARGET argument or the ARCHIVE setting into an ArchiveTarget, names it for messages, and
 * builds the matching Archive. The URI scheme alone decides between PostgreSQL and SQLite.
 */
#include "archive/ArchiveTarget.h"

#include "archive/PostgresArchive.h"
#include "archive/PostgresUri.h"
#include "archive/SqliteArchive.h"

ArchiveTarget ArchiveTargetNamed(const QString& target)
{
    const bool team = target.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
                   || target.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    return {team ? ArchiveTarget::Kind::Postgres : ArchiveTarget::Kind::Sqlite, target};
}

ArchiveTarget ArchiveTargetOfSetting(const QString& setting, const QString& defaultFile)
{
    if (setting.isEmpty() || setting.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0)
        return {ArchiveTarget::Kind::Sqlite, defaultFile};
    if (setting.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0)
        return {};
    return ArchiveTargetNamed(setting);
}

QString ArchiveName(const ArchiveTarget& target)
{
    return target.IsTeam() ? PostgresUriWithoutPassword(target.location) : target.location;
}

std::unique_ptr<Archive> MakeArchive(const ArchiveTarget& target, const ArchiveHooks& hooks)
{
    switch (target.kind) {
    case ArchiveTarget::Kind::Sqlite: return std::make_unique<SqliteArchive>(target.location, hooks);
    case ArchiveTarget::Kind::Postgres: return std::make_unique<PostgresArchive>(target.location, hooks);
    case ArchiveTarget::Kind::None: break;
    }
    // Kind::None reaches here and yields null.
    return nullptr;
}
