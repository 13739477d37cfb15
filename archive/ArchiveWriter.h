#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <QObject>
#include <QString>

#include "archive/Archive.h"
#include "archive/ArchiveTarget.h"

class SqliteArchive;

// Writes records to the archive in batches, on a thread of its own, so that no one who
// hands it records waits for the database. A team archive (PostgreSQL) that cannot be
// reached is never waited for either: its records are kept in the station's own SQLite
// archive, with a note in its team outbox, and copied over when the team archive can be
// reached again (at start, then every minute, or when asked). Nothing is copied twice: the
// team archive keeps every frame once and every reception once.
//
// The local archive file is made only when a record is to be kept in it. A batch that
// cannot be written is kept and tried again after 1 s, 2, 4 ... up to a minute.
class ArchiveWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int BATCH = 5000;
    static constexpr int FLUSH_MS = 200;
    static constexpr int TEAM_RETRY_MS = 60000;
    static constexpr int LONGEST_RETRY_MS = 60000;
    // Records waiting to be written at most for AddWaiting, and for Add (beyond which they
    // are counted and left out: the archive is hours behind).
    static constexpr std::size_t QUEUE_BOUND = 50000;
    static constexpr std::size_t QUEUE_LIMIT = 1000000;

    // `localFile`: the station's own SQLite archive, where records wait for a team archive.
    ArchiveWriter(ArchiveTarget target, QString localFile, QObject* parent = nullptr);
    // Writes what waits, then ends the thread.
    ~ArchiveWriter() override;

    const ArchiveTarget& Target() const { return target_; }
    const QString& Name() const { return name_; }
    // Never waits: the live client's records.
    void Add(ArchiveEntry entry);
    // Waits while the archive is far behind: a file import's records, which would
    // otherwise fill memory faster than any database takes them.
    void AddWaiting(ArchiveEntry entry);
    // Waits until every record handed over has been written or kept, or has failed; gives
    // what failed, empty when nothing did.
    QString Finish();
    // Copies what waits for the team archive now, without waiting for the minute.
    void SyncNow();

    qint64 Archived() const;
    qint64 NewFrames() const;
    qint64 WaitingForTeam() const;
    // The last failure told, while it lasts.
    QString LastProblem() const;
    // "archived 12,345; 17 waiting for the team archive", or the last failure's reason.
    QString StateText() const;

signals:
    // Told from the writer's thread; receivers on another thread hear it through their
    // event loop.
    void StateChanged(const QString& text);
    void Problem(const QString& message);

private:
    void run();
    void writeBatch(std::vector<ArchiveEntry>& batch);
    bool writeToTeam(const std::vector<ArchiveEntry>& batch, QString& why);
    bool writeToFile(const std::vector<ArchiveEntry>& batch, QString& why);
    bool keepLocally(const std::vector<ArchiveEntry>& batch, QString& why);
    bool openLocal(QString& why);
    void syncTeam();
    void teamFailed(const QString& what, const QString& why);
    void tellProblem(const QString& message);
    void tellState();

    ArchiveTarget target_;
    QString name_;  // the target as messages name it: a URI without its password
    QString localFile_;
    std::unique_ptr<Archive> archive_;        // the target, once open
    std::unique_ptr<SqliteArchive> local_;    // the station's own file, for a team target
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable room_;
    std::deque<ArchiveEntry> queue_;
    bool stopping_ = false;
    bool givingUp_ = false;  // Finish or the end: a batch that fails is not tried again
    bool syncAsked_ = false;
    int writing_ = 0;  // batches taken and not yet done
    qint64 archived_ = 0;
    qint64 newFrames_ = 0;
    qint64 waitingForTeam_ = 0;
    qint64 leftOut_ = 0;
    qint64 failedAtFinish_ = 0;
    bool teamReachable_ = true;
    std::chrono::steady_clock::time_point nextTeamTry_;
    QString lastProblem_;
    std::thread thread_;
};
