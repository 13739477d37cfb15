/*
 * Wraps a SqliteArchive that is opened lazily as the station's outbox for a team archive. open
 * builds the SqliteArchive on first use and keeps it only once Open succeeds, so a failed open
 * leaves local_ empty. CopyTo counts what waits, then repeatedly reads up to BATCH records, writes
 * them to the team archive, releases them locally and counts again. Judgements go over only once
 * nothing waits.
 */
#include "archive/TeamOutbox.h"

#include <QFileInfo>

#include "archive/SqliteArchive.h"

TeamOutbox::TeamOutbox(QString file, ArchiveHooks hooks) : file_(std::move(file)), hooks_(std::move(hooks)) {}

TeamOutbox::~TeamOutbox() = default;

bool TeamOutbox::Refused() const
{
    return refused_;
}

bool TeamOutbox::open(QString& why)
{
    if (local_)
        return true;
    auto local = std::make_unique<SqliteArchive>(file_, hooks_);
    if (!local->Open(why)) {
        refused_ = local->Refused();
        return false;
    }
    local_ = std::move(local);
    return true;
}

bool TeamOutbox::Keep(const QString& team, std::span<const ArchiveEntry> batch, QString& why)
{
    if (open(why) && local_->KeepForTeam(team, batch, why))
        return true;
    refused_ = local_ && local_->Refused();
    return false;
}

bool TeamOutbox::CountWaiting(qint64& waiting, QString& why)
{
    waiting = 0;
    // With no open archive and no file, nothing was ever kept, so the count is 0 and no file is
    // made.
    if (!local_ && !QFileInfo::exists(file_))
        return true;
    return open(why) && local_->CountWaiting(waiting, why);
}

TeamOutbox::Copy TeamOutbox::CopyTo(Archive& team, const std::stop_token& stop, QString& why)
{
    Copy copy;
    const auto outboxFailed = [&] {
        refused_ = local_ && local_->Refused();
        copy.end = Copy::End::OutboxFailed;
        return copy;
    };
    if (!CountWaiting(copy.waiting, why))
        return outboxFailed();
    // The stop is checked only between batches, so a batch under way is written and released
    // before CopyTo returns.
    while (copy.waiting > 0 && !stop.stop_requested()) {
        std::vector<qint64> ids;
        std::vector<ArchiveEntry> entries;
        ArchiveWrite added;
        if (!local_->ReadOutbox(BATCH, ids, entries, why))
            return outboxFailed();
        // This returns before Release, so the batch stays waiting for the next copy.
        if (!team.Write(entries, added, why)) {
            copy.end = Copy::End::TeamFailed;
            return copy;
        }
        if (!local_->Release(ids, why))
            return outboxFailed();
        copy.copied += static_cast<qint64>(entries.size());
        copy.range = Joined(copy.range, ReceptionSpan(entries));
        if (!local_->CountWaiting(copy.waiting, why))
            return outboxFailed();
    }
    // The alarms and events once their records are there, as they stand now.
    if (copy.waiting == 0 && local_) {
        Judgements judged;
        if (!local_->ReadJudgementOutbox(judged, why))
            return outboxFailed();
        if (!judged.Empty() && !team.WriteJudgements(judged, false, why)) {
            copy.end = Copy::End::TeamFailed;
            return copy;
        }
        if (!judged.Empty() && !local_->ReleaseJudgements(why))
            return outboxFailed();
    }
    return copy;
}
