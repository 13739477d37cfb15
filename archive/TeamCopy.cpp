/*
 * Drains the station's outbox into the team archive a batch at a time, each batch released locally
 * only after the team archive took it.
 */
#include "archive/TeamCopy.h"

#include "archive/SqliteArchive.h"

namespace {

constexpr int BATCH = 5000;

} // namespace

bool CopyToTeam(SqliteArchive& local, Archive& teamArchive, const QString& team, qint64& copied, qint64& waiting, QString& why)
{
    for (;;) {
        std::vector<qint64> ids;
        std::vector<ArchiveEntry> entries;
        ArchiveWrite added;
        if (!local.ReadOutbox(team, BATCH, ids, entries, why))
            return false;
        if (entries.empty())
            return local.CountWaiting(team, waiting, why);
        // If the team write fails, the batch is not released, so it waits for the next copy
        // instead of being lost.
        if (!teamArchive.Write(entries, added, why) || !local.Release(team, ids, why)) {
            QString ignored;
            local.CountWaiting(team, waiting, ignored);
            return false;
        }
        copied += static_cast<qint64>(entries.size());
    }
}
