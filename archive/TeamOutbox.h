#pragma once

#include <memory>
#include <optional>
#include <span>

#include <QString>

#include "archive/Archive.h"

class SqliteArchive;

// The station's own SQLite archive as the outbox of a team archive: batches the team archive
// could not take are kept there, noted as waiting for it, and copied over once it takes
// them again. What waits belongs to the station, not to a spelling of the team archive's
// URI: a copy takes every record waiting, whatever name it was kept under. Nothing is
// copied twice: a batch is forgotten here only once the team archive holds it, and the team
// archive ignores what it already has.
class TeamOutbox {
public:
    static constexpr int BATCH = 5000;

    // How far a copy came.
    struct Copy {
        enum class End { Done, TeamFailed, OutboxFailed };
        End end = End::Done;
        qint64 copied = 0;
        qint64 waiting = 0;
        TimeRange range;  // the reception instants copied, where known
    };

    // The file is made when the first batch is kept, not before.
    TeamOutbox(QString file, ArchiveHooks hooks);
    ~TeamOutbox();

    const QString& File() const { return file_; }
    // Whether a refusal made the outbox fail: the file cannot be used at all.
    bool Refused() const;
    // Keeps the batch for the team archive named `team`.
    bool Keep(const QString& team, std::span<const ArchiveEntry> batch, QString& why);
    // The records waiting; 0 where there is no file.
    bool CountWaiting(qint64& waiting, QString& why);
    // Copies every record waiting into `team`, a batch at a time, until none waits, the
    // stop comes or either archive fails (with why).
    Copy CopyTo(Archive& team, const std::stop_token& stop, QString& why);

private:
    bool open(QString& why);

    QString file_;
    ArchiveHooks hooks_;
    std::unique_ptr<SqliteArchive> local_;
    bool refused_ = false;
};
