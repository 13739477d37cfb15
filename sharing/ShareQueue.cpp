#include "sharing/ShareQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace {

// Removals the journal holds before it is written anew, at the least.
constexpr qint64 COMPACT_AFTER = 1000;

QByteArray entryLine(const WaitingFrame& frame)
{
    return "F " + QByteArray::number(frame.receivedUtc.toMSecsSinceEpoch()) + ' ' + frame.frame.toHex().toUpper() + '\n';
}

} // namespace

ShareQueue::ShareQueue(QString path, int capacity) : path_(std::move(path)), capacity_(capacity) {}

ShareQueue::~ShareQueue() = default;

bool ShareQueue::Open(QString& why)
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock()) {
        why = QStringLiteral("the share queue %1 is in use by another running program").arg(path_);
        return false;
    }
    journal_.setFileName(path_);
    if (journal_.exists()) {
        if (!journal_.open(QIODevice::ReadOnly)) {
            why = QStringLiteral("could not read %1: %2").arg(path_, journal_.errorString());
            return false;
        }
        QList<QByteArray> lines = journal_.readAll().split('\n');
        journal_.close();
        lines.removeLast();  // after the last line end: a line cut short by a stop, never an entry
        for (const QByteArray& line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            bool ok = false;
            const qint64 ms = parts.value(1).toLongLong(&ok);
            if (line == "A" && !waiting_.empty())
                waiting_.pop_front();
            else if (parts.size() == 3 && parts[0] == "F" && ok)
                waiting_.push_back({QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), QByteArray::fromHex(parts[2])});
        }
    }
    return compact(why);
}

bool ShareQueue::writeLine(const QByteArray& line, QString& why)
{
    const qint64 size = journal_.size();
    if (journal_.write(line) == line.size() && journal_.flush())
        return true;
    why = QStringLiteral("could not write %1: %2").arg(path_, journal_.errorString());
    journal_.resize(size);  // no torn line stays
    return false;
}

bool ShareQueue::Append(const WaitingFrame& frame, QString& why)
{
    if (Size() >= capacity_) {
        if (!RemoveOldest(why))
            return false;
        ++dropped_;
    }
    if (!writeLine(entryLine(frame), why))
        return false;
    waiting_.push_back(frame);
    return true;
}

bool ShareQueue::RemoveOldest(QString& why)
{
    if (!writeLine("A\n", why))
        return false;
    waiting_.pop_front();
    ++removed_;
    ++removalsInJournal_;
    return removalsInJournal_ < std::max<qint64>(COMPACT_AFTER, Size()) || compact(why);
}

bool ShareQueue::compact(QString& why)
{
    journal_.close();
    QSaveFile fresh(path_);
    if (fresh.open(QIODevice::WriteOnly)) {
        for (const WaitingFrame& frame : waiting_)
            fresh.write(entryLine(frame));
    }
    if (!fresh.commit() || !(journal_.open(QIODevice::WriteOnly | QIODevice::Append))) {
        why = QStringLiteral("could not write %1: %2").arg(path_, fresh.errorString());
        return false;
    }
    removalsInJournal_ = 0;
    return true;
}
