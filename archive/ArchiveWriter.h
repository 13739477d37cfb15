#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include <QObject>
#include <QString>

#include "archive/Archive.h"
#include "archive/ArchiveQueue.h"
#include "archive/ArchiveState.h"
#include "archive/ArchiveTarget.h"
#include "archive/RetryPolicy.h"
#include "archive/TeamOutbox.h"
#include "core/OwnedThread.h"
#include "core/time/Clock.h"
#include "orbit/ReceptionOrbit.h"

// Writes records to the archive in batches, on a thread of its own, so that no one who
// hands it records waits for the database. A team archive (PostgreSQL) that cannot be
// reached, or refuses them, is never waited for either: its records wait in the station's
// own SQLite archive (its outbox) and are copied over at start, every minute while the team
// archive is away, and when asked.
//
// A batch that fails is tried again after 1 s, 2, 4 ... up to a minute, on the clock it is
// given. Producers that wait for room (file imports) wait through such failures for a
// minute at most: then, or at once for an archive that refuses (a file that is no archive,
// a newer schema), the writer gives up and turns them away, and whoever runs them stops.
// It keeps trying for what comes without waiting (live frames) and takes producers again
// once a batch is written. Stopping ends the database call running at once.
class ArchiveWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int BATCH = 5000;
    static constexpr int FLUSH_MS = 200;
    static constexpr qint64 FIRST_RETRY_MS = 1000;
    static constexpr qint64 LONGEST_RETRY_MS = 60000;
    static constexpr qint64 TEAM_RETRY_MS = 60000;
    static constexpr qint64 GIVE_UP_AFTER_MS = 60000;
    // Records waiting to be written at most for AddWaiting, and for Add (beyond which they
    // are counted and left out: the archive is hours behind).
    static constexpr std::size_t QUEUE_ROOM = 50000;
    static constexpr std::size_t QUEUE_LIMIT = 1000000;

    // `localFile`: the station's own SQLite archive, the outbox of a team archive.
    ArchiveWriter(ArchiveTarget target, QString localFile, Clock& clock = Clock::System(), QObject* parent = nullptr);
    // Close().
    ~ArchiveWriter() override;

    const ArchiveTarget& Target() const { return target_; }
    // The target as messages name it: a URI without its password.
    const QString& Name() const { return name_; }
    const QString& LocalFile() const { return localFile_; }

    // Never waits: false when the record was left out (the archive is far behind).
    bool Add(ArchiveEntry entry);
    // Waits while the archive is far behind, until `stop` stops: false when the record was
    // not taken (stopped, or the writer gave up).
    bool AddWaiting(ArchiveEntry entry, const std::stop_token& stop = {});
    // Waits until every record handed over is written or kept for the team archive, or the
    // writer gave up (what it had then is counted as not archived).
    ArchiveState Finish();
    // Stops at once, without waiting for a server or a lock: the call running ends, what
    // waits is written to the station's own file where that needs no wait, the rest is
    // counted as not archived. Gives the end's state.
    ArchiveState Close();
    // Copies what waits for the team archive now, without waiting for the minute.
    void SyncNow();
    // Where this station stands, for where the satellite was at its receptions; none where
    // not known. Receptions written after it are placed from it.
    void SetOwnStation(const std::optional<Geodetic>& station);
    // Reads the archive's element sets again (another connection added some): receptions
    // handed over after it are placed from them. They are read when the archive opens, too.
    void ReloadTles();
    // Keeps element sets from `source` (a file's path, "satnogs-db") in the archive once what
    // was handed over before is written, placing again the receptions nearest to a new set;
    // what is handed over after is placed from them. Told by TlesKept or TlesNotKept.
    void KeepTles(std::vector<TleSet> sets, QString source);

    ArchiveState State() const;
    // Records handed over and not yet taken to be written.
    std::size_t Queued() const { return queue_.Size(); }

signals:
    // From the writer's thread: receivers on another thread hear them through their event loop.
    void StateChanged(const ArchiveState& state);
    // The archive holds new receptions over this range of instants.
    void Grew(const TimeRange& range);
    // A database server's notice, as it said it.
    void Notice(const QString& notice);
    // Element sets kept: those new to the archive, and the receptions placed again.
    void TlesKept(const QString& source, qint64 added, qint64 placed);
    void TlesNotKept(const QString& source, const QString& why);

private:
    void run(std::stop_token stop);
    void shutDown();
    // Writes `records` batch by batch, each taken off their front once done; false at the
    // first batch that failed, which stays in front.
    bool writeAll(std::deque<ArchiveEntry>& records);
    // What writing a batch did: whether it is on disk (with the frames new to the archive and
    // what waits for the team archive after it), or why not.
    struct BatchOutcome {
        bool written = false;
        qint64 newFrames = 0;
        std::optional<qint64> waiting;
        QString why;
        bool refused = false;
    };
    BatchOutcome writeBatch(std::span<const ArchiveEntry> batch);
    BatchOutcome writeToArchive(std::span<const ArchiveEntry> batch);
    BatchOutcome keepForTeam(std::span<const ArchiveEntry> batch);
    void counted(qint64 records, const BatchOutcome& done);
    bool openArchive(QString& why, bool& refused);
    void copyOutbox(const std::stop_token& stop);
    void teamFailed(const QString& why, bool refused);
    void failed(const QString& why, bool refused);
    void succeeded();
    void giveUpWhenDue();
    void dropPending();
    void update(const std::function<void(ArchiveState&)>& change);
    void readTles();
    void keepTles();
    // Where the satellite was at each reception of `batch` not placed yet.
    void place(std::vector<ArchiveEntry>& batch);

    const ArchiveTarget target_;
    const QString name_;
    const QString localFile_;
    Clock& clock_;
    ArchiveQueue queue_;

    // The writer's thread's own.
    ArchiveHooks hooks_;
    std::unique_ptr<Archive> archive_;  // the target, once open
    std::unique_ptr<TeamOutbox> outbox_;
    std::deque<ArchiveEntry> pending_;  // taken and not yet written
    RetryPolicy retry_;
    RetryPolicy teamRetry_;
    bool lastFailureRefused_ = false;

    mutable std::mutex mutex_;
    std::condition_variable done_;
    ArchiveState state_;
    bool busy_ = false;       // records taken and not yet written, or a copy asked for
    bool syncAsked_ = false;
    bool tlesAsked_ = true;
    struct TleLot {
        std::vector<TleSet> sets;
        QString source;
    };
    std::deque<TleLot> tleLots_;  // to be kept
    OrbitContext orbit_;  // the own station is set by any thread; the orbit on the writer's
    bool finishing_ = false;
    bool closed_ = false;

    // Last: it ends before anything it uses.
    OwnedThread thread_;
};
