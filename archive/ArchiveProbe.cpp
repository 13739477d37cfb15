/*
 * Reports in one sentence whether an archive target could take records now, without writing a new
 * SQLite file.
 */
#include "archive/ArchiveProbe.h"

#include <QFileInfo>

#include "archive/Archive.h"
#include "archive/ArchiveTarget.h"

QString ProbeArchive(const ArchiveTarget& target, const QString& defaultFile, const std::stop_token& stop)
{
    if (target.kind == ArchiveTarget::Kind::None)
        return QStringLiteral("Nothing is archived.");
    // The archive is built even when it will not be opened, because every message is worded with
    // its Name().
    const std::unique_ptr<Archive> archive = MakeArchive(target, {stop, {}, nullptr});
    if (target.kind == ArchiveTarget::Kind::Sqlite && !QFileInfo::exists(target.location)) {
        const QFileInfo folder(QFileInfo(target.location).absolutePath());
        // The default file's folder is made with it.
        if (folder.isWritable() || (target.location == defaultFile && !folder.exists()))
            return QStringLiteral("%1 will be made when the first record is archived.").arg(archive->Name());
        return QStringLiteral("%1 cannot be made: its folder cannot be written.").arg(archive->Name());
    }
    QString why;
    // Open is the archive's usual opening, so it may create or upgrade the schema of an existing
    // archive.
    if (archive->Open(why))
        return QStringLiteral("%1 can be used.").arg(archive->Name());
    return QStringLiteral("%1 cannot be used: %2").arg(archive->Name(), why);
}
