#pragma once

#include <memory>

#include <QString>

class Archive;
struct ArchiveHooks;

// Where records are archived: nowhere, a SQLite file, or a PostgreSQL database given by a
// libpq connection URI (postgresql:// or postgres://).
struct ArchiveTarget {
    enum class Kind { None, Sqlite, Postgres };

    Kind kind = Kind::None;
    QString location;  // the file's path or the URI

    bool IsTeam() const { return kind == Kind::Postgres; }
};

// The target a TARGET argument names: a PostgreSQL URI, or else a SQLite file's path.
ArchiveTarget ArchiveTargetNamed(const QString& target);

// The target of conf.ini's ARCHIVE: YES (or no setting) the default file, NO none, else as
// ArchiveTargetNamed.
ArchiveTarget ArchiveTargetOfSetting(const QString& setting, const QString& defaultFile);

// The target as messages name it: the file, or the URI without its password.
QString ArchiveName(const ArchiveTarget& target);

// The archive of a target (none for Kind::None), not yet opened.
std::unique_ptr<Archive> MakeArchive(const ArchiveTarget& target, const ArchiveHooks& hooks);

// The default archive's file name.
inline const QString DEFAULT_ARCHIVE_FILE = QStringLiteral("vornak-archive.sqlite");
