#include "archive/ArchiveWriter.h"

#include <QFileInfo>
#include <QLocale>

#include "archive/SqliteArchive.h"
#include "archive/TeamCopy.h"

namespace {

using Clock = std::chrono::steady_clock;

QString withThousands(qint64 n)
{
    QLocale english(QLocale::English);
    english.setNumberOptions(QLocale::DefaultNumberOptions);
    return english.toString(n);
}

} // namespace

ArchiveWriter::ArchiveWriter(ArchiveTarget target, QString localFile, QObject* parent)
    : QObject(parent), target_(std::move(target)), name_(MakeArchive(target_)->Name()), localFile_(std::move(localFile))
{
    // Records kept for the team archive by an earlier run are copied at start.
    syncAsked_ = target_.IsTeam() && QFileInfo::exists(localFile_);
    thread_ = std::thread(&ArchiveWriter::run, this);
}

ArchiveWriter::~ArchiveWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        givingUp_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ArchiveWriter::Add(ArchiveEntry entry)
{
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= QUEUE_LIMIT) {
            ++leftOut_;
            return;
        }
        queue_.push_back(std::move(entry));
        if (queue_.size() < static_cast<std::size_t>(BATCH))
            return;
    }
    wake_.notify_all();
}

void ArchiveWriter::AddWaiting(ArchiveEntry entry)
{
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < QUEUE_BOUND; });
    queue_.push_back(std::move(entry));
    if (queue_.size() >= static_cast<std::size_t>(BATCH)) {
        lock.unlock();
        wake_.notify_all();
    }
}

QString ArchiveWriter::Finish()
{
    std::unique_lock lock(mutex_);
    givingUp_ = true;
    wake_.notify_all();
    room_.wait(lock, [this] { return queue_.empty() && writing_ == 0; });
    QStringList failed;
    if (failedAtFinish_ > 0)
        failed << QStringLiteral("%1 records could not be archived: %2").arg(failedAtFinish_).arg(lastProblem_);
    if (leftOut_ > 0)
        failed << QStringLiteral("%1 records were left out: the archive was too far behind").arg(leftOut_);
    return failed.join(QStringLiteral("; "));
}

void ArchiveWriter::SyncNow()
{
    {
        std::lock_guard lock(mutex_);
        syncAsked_ = true;
    }
    wake_.notify_all();
}

qint64 ArchiveWriter::Archived() const
{
    std::lock_guard lock(mutex_);
    return archived_;
}

qint64 ArchiveWriter::NewFrames() const
{
    std::lock_guard lock(mutex_);
    return newFrames_;
}

qint64 ArchiveWriter::WaitingForTeam() const
{
    std::lock_guard lock(mutex_);
    return waitingForTeam_;
}

QString ArchiveWriter::LastProblem() const
{
    std::lock_guard lock(mutex_);
    return lastProblem_;
}

QString ArchiveWriter::StateText() const
{
    std::lock_guard lock(mutex_);
    QString text = QStringLiteral("archived %1").arg(withThousands(archived_));
    if (waitingForTeam_ > 0)
        text += QStringLiteral("; %1 waiting for the team archive").arg(withThousands(waitingForTeam_));
    if (!lastProblem_.isEmpty())
        text += QStringLiteral("; ") + lastProblem_;
    return text;
}

void ArchiveWriter::tellProblem(const QString& message)
{
    {
        std::lock_guard lock(mutex_);
        if (lastProblem_ == message)
            return;
        lastProblem_ = message;
    }
    emit Problem(message);
}

void ArchiveWriter::tellState()
{
    emit StateChanged(StateText());
}

// The writer's thread: what waits, in batches, when a batch is full or the flush time has
// come; the team archive's copies when they are due; on a failure the same batch again
// after a wait.
void ArchiveWriter::run()
{
    auto retryWait = std::chrono::milliseconds(1000);
    std::deque<ArchiveEntry> taken;
    std::vector<ArchiveEntry> batch;
    for (;;) {
        bool sync = false;
        bool finishing = false;
        {
            std::unique_lock lock(mutex_);
            const auto flushAt = Clock::now() + std::chrono::milliseconds(FLUSH_MS);
            wake_.wait_until(lock, flushAt, [this] {
                return stopping_ || syncAsked_ || queue_.size() >= static_cast<std::size_t>(BATCH);
            });
            if (queue_.empty() && stopping_)
                return;
            sync = syncAsked_ || (!teamReachable_ && Clock::now() >= nextTeamTry_ && waitingForTeam_ > 0);
            syncAsked_ = false;
            finishing = givingUp_;
            // Taken whole: no one who hands over a record waits while batches are moved out.
            taken.swap(queue_);
            writing_ = taken.empty() ? 0 : 1;
        }
        room_.notify_all();
        if (sync)
            syncTeam();
        bool failed = false;
        while (!taken.empty() && !failed) {
            const auto end = taken.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(taken.size(), BATCH));
            batch.assign(std::make_move_iterator(taken.begin()), std::make_move_iterator(end));
            taken.erase(taken.begin(), end);
            writeBatch(batch);
            // Written, or the program is ending and a failed batch is given up.
            failed = !batch.empty() && !finishing;
            if (!failed) {
                std::lock_guard lock(mutex_);
                failedAtFinish_ += static_cast<qint64>(batch.size());
                retryWait = std::chrono::milliseconds(1000);
            }
        }
        std::unique_lock lock(mutex_);
        if (failed) {
            // The batch and what came after it go back to the front and wait.
            queue_.insert(queue_.begin(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
            queue_.insert(queue_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
            taken.clear();
            wake_.wait_for(lock, retryWait, [this] { return givingUp_; });
            retryWait = std::min(2 * retryWait, std::chrono::milliseconds(LONGEST_RETRY_MS));
        }
        const bool wrote = writing_ != 0 && !failed;
        writing_ = 0;
        lock.unlock();
        room_.notify_all();
        if (wrote)
            tellState();
    }
}

// Writes the batch to the target (or keeps it locally for an unreachable team archive);
// empties it when it is on disk, leaves it as it was when not.
void ArchiveWriter::writeBatch(std::vector<ArchiveEntry>& batch)
{
    QString why;
    const bool written = target_.IsTeam() ? writeToTeam(batch, why) : writeToFile(batch, why);
    const bool kept = !written && target_.IsTeam() && keepLocally(batch, why);
    if (!written && !kept) {
        tellProblem(QStringLiteral("could not archive into %1: %2").arg(target_.IsTeam() ? localFile_ : name_, why));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        archived_ += static_cast<qint64>(batch.size());
        if (written)
            lastProblem_.clear();
    }
    batch.clear();
}

bool ArchiveWriter::writeToFile(const std::vector<ArchiveEntry>& batch, QString& why)
{
    if (!archive_) {
        archive_ = MakeArchive(target_);
        if (!archive_->Open(why)) {
            archive_.reset();
            return false;
        }
    }
    ArchiveWrite added;
    if (!archive_->Write(batch, added, why))
        return false;
    std::lock_guard lock(mutex_);
    newFrames_ += added.newFrames;
    return true;
}

// The team archive is not tried again for a minute; records wait locally meanwhile.
void ArchiveWriter::teamFailed(const QString& what, const QString& why)
{
    archive_.reset();
    teamReachable_ = false;
    nextTeamTry_ = Clock::now() + std::chrono::milliseconds(TEAM_RETRY_MS);
    tellProblem(QStringLiteral("the team archive %1 %2: %3; records wait in %4").arg(name_, what, why, localFile_));
}

bool ArchiveWriter::writeToTeam(const std::vector<ArchiveEntry>& batch, QString& why)
{
    if (!teamReachable_)
        return false;
    if (!archive_) {
        archive_ = MakeArchive(target_);
        if (!archive_->Open(why)) {
            teamFailed(QStringLiteral("cannot be reached"), why);
            return false;
        }
    }
    ArchiveWrite added;
    if (archive_->Write(batch, added, why)) {
        std::lock_guard lock(mutex_);
        newFrames_ += added.newFrames;
        return true;
    }
    teamFailed(QStringLiteral("failed"), why);
    return false;
}

bool ArchiveWriter::openLocal(QString& why)
{
    if (local_)
        return true;
    local_ = std::make_unique<SqliteArchive>(localFile_);
    if (local_->Open(why))
        return true;
    local_.reset();
    return false;
}

bool ArchiveWriter::keepLocally(const std::vector<ArchiveEntry>& batch, QString& why)
{
    qint64 waiting = 0;
    if (!openLocal(why) || !local_->KeepForTeam(name_, batch, why) || !local_->CountWaiting(name_, waiting, why))
        return false;
    std::lock_guard lock(mutex_);
    waitingForTeam_ = waiting;
    return true;
}

// What waits locally goes to the team archive.
void ArchiveWriter::syncTeam()
{
    QString why;
    if (!target_.IsTeam() || !openLocal(why))
        return;
    if (!archive_) {
        archive_ = MakeArchive(target_);
        if (!archive_->Open(why))
            teamFailed(QStringLiteral("cannot be reached"), why);
    }
    qint64 copied = 0;
    qint64 waiting = 0;
    const bool synced = archive_ && CopyToTeam(*local_, *archive_, name_, copied, waiting, why);
    if (archive_ && !synced)
        teamFailed(QStringLiteral("failed"), why);
    if (!archive_)
        local_->CountWaiting(name_, waiting, why);
    {
        std::lock_guard lock(mutex_);
        waitingForTeam_ = waiting;
        if (synced) {
            teamReachable_ = true;
            lastProblem_.clear();
        }
    }
    tellState();
}
