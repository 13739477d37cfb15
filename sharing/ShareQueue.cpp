#include "sharing/ShareQueue.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include "core/AppendWhole.h"
#include "sharing/QueueJournal.h"
#include "sharing/RejectedFrames.h"

namespace {

// Removals the journal holds before it is written anew, at the least.
constexpr qint64 COMPACT_AFTER = 1000;

constexpr QIODevice::OpenMode APPEND = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;

// Why the lock of a journal could not be taken.
QString lockProblem(QLockFile& lock, const QString& journal)
{
    if (lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString program;
        lock.getLockInfo(&pid, &host, &program);
        return QStringLiteral("the share queue %1 is in use by another running program (%2, PID %3)").arg(journal, program).arg(pid);
    }
    QFile probe(journal + QStringLiteral(".lock"));
    const QString reason = probe.open(QIODevice::WriteOnly | QIODevice::NewOnly) ? QStringLiteral("unknown error") : probe.errorString();
    probe.remove();
    return QStringLiteral("could not lock the share queue %1: %2").arg(journal, reason);
}

} // namespace

ShareQueue::ShareQueue(QString path, int capacity) : path_(std::move(path)), capacity_(capacity) {}

ShareQueue::~ShareQueue()
{
    if (lock_ && lock_->isLocked() && !IsDurable())
        Flush();
}

QString ShareQueue::RejectedPath() const
{
    return QFileInfo(path_).dir().filePath(REJECTED_FILE_NAME);
}

bool ShareQueue::Open(QString& why)
{
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        why = QStringLiteral("could not make the folder %1 for the share queue").arg(folder);
        return false;
    }
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock()) {
        why = lockProblem(*lock_, path_);
        return false;
    }
    journal_.setFileName(path_);
    if (journal_.exists()) {
        if (!journal_.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("could not read %1: %2").arg(path_, journal_.errorString());
            return false;
        }
        QueueJournal read = ReadQueueJournal(journal_);
        const qint64 size = journal_.size();
        journal_.close();
        if (!read.error.isEmpty()) {
            why = QStringLiteral("could not read %1: %2").arg(path_, read.error);
            return false;
        }
        // A line cut short by a stop goes, so that the next line starts on a line of its own.
        if (QFile torn(path_); read.wholeLength < size && !torn.resize(read.wholeLength)) {
            why = QStringLiteral("could not write %1: %2").arg(path_, torn.errorString());
            return false;
        }
        waiting_ = std::move(read.waiting);
        owedRejections_ = std::move(read.rejected);
        rejected_ = owedRejections_.size();
        removalsInJournal_ = read.removals;
        rewriteDue_ = removalsInJournal_ > 0 || rejected_ > 0;
    }
    if (!journal_.open(APPEND)) {
        why = QStringLiteral("could not write %1: %2").arg(path_, journal_.errorString());
        return false;
    }
    Flush();  // a full disk leaves the rest for later
    return true;
}

void ShareQueue::removeOldest()
{
    if (Size() > unjournaled_)
        ++owedRemovals_;
    else
        --unjournaled_;
    waiting_.pop_front();
    ++removed_;
}

// While the journal lacks something, the owner's Flush() catches up: writing it all again
// on every change of a queue that cannot be written would cost more the longer it lasts.
void ShareQueue::Append(const WaitingFrame& frame)
{
    const bool durable = IsDurable();
    if (Size() >= capacity_) {
        removeOldest();
        ++dropped_;
    }
    waiting_.push_back(frame);
    ++unjournaled_;
    if (durable)
        Flush();
}

void ShareQueue::RemoveOldest()
{
    const bool durable = IsDurable();
    removeOldest();
    if (durable)
        Flush();
}

void ShareQueue::RejectOldest(const QByteArray& rejectedLine)
{
    const bool durable = IsDurable();
    owedRejections_ << rejectedLine;
    ++rejected_;
    removeOldest();
    if (durable)
        Flush();
}

bool ShareQueue::failed(const QString& file, const QString& reason)
{
    writeProblem_ = QStringLiteral("could not write %1: %2").arg(file, reason);
    return false;
}

// A rejected frame's removal reaches the journal only after its line is in the rejected file.
bool ShareQueue::writeRejections()
{
    if (owedRejections_.isEmpty())
        return true;
    QFile rejected(RejectedPath());
    if (!rejected.open(APPEND))
        return failed(rejected.fileName(), rejected.errorString());
    const QString why = AppendWhole(rejected, owedRejections_.join());
    if (!why.isEmpty())
        return failed(rejected.fileName(), why);
    owedRejections_.clear();
    return true;
}

// The journal written anew with the waiting frames only, in a new file that replaces the old
// one once it is complete.
bool ShareQueue::compact()
{
    QSaveFile fresh(path_);
    fresh.setDirectWriteFallback(false);
    if (!fresh.open(QIODevice::WriteOnly))
        return false;
    QByteArray lines;
    for (const WaitingFrame& frame : waiting_) {
        lines += JournalEntry(frame);
        if (lines.size() >= (1 << 20)) {
            fresh.write(lines);
            lines.resize(0);
        }
    }
    fresh.write(lines);
    if (!fresh.commit())
        return false;
    journal_.close();
    unjournaled_ = 0;
    owedRemovals_ = 0;
    removalsInJournal_ = 0;
    rewriteDue_ = false;
    compactAt_ = 0;
    return journal_.open(APPEND) || failed(path_, journal_.errorString());
}

bool ShareQueue::Flush()
{
    if (!journal_.isOpen() && !journal_.open(APPEND))
        return failed(path_, journal_.errorString());
    if (!writeRejections())
        return false;
    const qint64 removals = removalsInJournal_ + owedRemovals_;
    if (removals >= compactAt_ && (rewriteDue_ || removals >= std::max<qint64>(COMPACT_AFTER, Size()))) {
        if (compact()) {
            writeProblem_.clear();
            return true;
        }
        compactAt_ = removals + COMPACT_AFTER;  // the disk is full: not again at every change
    }
    if (owedRemovals_ > 0) {
        const QString why = AppendWhole(journal_, QByteArray("A\n").repeated(owedRemovals_));
        if (!why.isEmpty())
            return failed(path_, why);
        removalsInJournal_ += owedRemovals_;
        owedRemovals_ = 0;
    }
    if (unjournaled_ > 0) {
        QByteArray lines;
        for (auto frame = waiting_.end() - unjournaled_; frame != waiting_.end(); ++frame)
            lines += JournalEntry(*frame);
        const QString why = AppendWhole(journal_, lines);
        if (!why.isEmpty())
            return failed(path_, why);
        unjournaled_ = 0;
    }
    writeProblem_.clear();
    return true;
}
