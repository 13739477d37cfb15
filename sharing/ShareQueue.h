#pragma once

#include <deque>
#include <memory>

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QFile>
#include <QString>

class QLockFile;

// One received frame waiting for the SiDS server: the AX.25 frame as received and when.
struct WaitingFrame {
    QDateTime receivedUtc;
    QByteArray frame;
};

// The frames waiting for the SiDS server, oldest first, kept in a journal file so that none
// is lost when the program or the machine stops: a frame is appended whole before its first
// try ("F <ms since 1970> <hex>"), and the removal of the oldest is appended as a line of
// its own ("A"). One program at a time uses a journal. At most `capacity` frames wait: the
// oldest make way, and are counted.
//
// The queue in memory is the truth; the journal follows it. A line is on the disk or the
// queue is not durable: while the disk is full, frames are queued and removed in memory
// only, and Flush() writes what the journal lacks once the disk has room again. A removal
// that never reaches the disk lets its frame be sent again after a restart. Frames the
// server will never take move to the rejected file beside the journal.
class ShareQueue {
public:
    static constexpr int CAPACITY = 100000;

    explicit ShareQueue(QString path, int capacity = CAPACITY);
    // Writes what the journal still lacks, if the disk lets it.
    ~ShareQueue();
    ShareQueue(const ShareQueue&) = delete;
    ShareQueue& operator=(const ShareQueue&) = delete;

    // Takes the journal and reads what earlier runs left in it (entries that cannot be sent
    // go to the rejected file); false, with why, when another program has it or it cannot be
    // read or written.
    bool Open(QString& why);

    void Append(const WaitingFrame& frame);
    const WaitingFrame& Oldest() const { return waiting_.front(); }
    // The oldest has been acknowledged.
    void RemoveOldest();
    // The server will never take the oldest: it leaves the queue for the rejected file,
    // as `rejectedLine` (see RejectedFrames.h).
    void RejectOldest(const QByteArray& rejectedLine);

    // Writes what the journal and the rejected file lack; true once they hold it all.
    bool Flush();
    bool IsDurable() const { return owedRejections_.isEmpty() && owedRemovals_ == 0 && unjournaled_ == 0; }
    // Why the journal lacks something, while it does.
    const QString& WriteProblem() const { return writeProblem_; }
    // Frames removed whose removal the journal does not hold: sent again after a restart.
    qint64 UnrecordedRemovals() const { return owedRemovals_; }

    int Size() const { return static_cast<int>(waiting_.size()); }
    bool IsEmpty() const { return waiting_.empty(); }
    // Frames that made way for newer ones since the queue was opened.
    qint64 Dropped() const { return dropped_; }
    // Frames and entries moved to the rejected file since the queue was opened.
    qint64 Rejected() const { return rejected_; }
    // Frames that left the queue since it was opened, acknowledged, rejected or made way:
    // while this stays the same, the oldest stays the same frame.
    qint64 Removed() const { return removed_; }
    const QString& Path() const { return path_; }
    QString RejectedPath() const;

private:
    void removeOldest();
    bool writeRejections();
    bool compact();
    bool failed(const QString& file, const QString& reason);

    QString path_;
    int capacity_;
    std::unique_ptr<QLockFile> lock_;
    QFile journal_;
    std::deque<WaitingFrame> waiting_;
    qint64 unjournaled_ = 0;      // the newest frames the journal does not hold yet
    qint64 owedRemovals_ = 0;     // removals done that the journal does not hold yet
    QByteArrayList owedRejections_;  // lines the rejected file does not hold yet
    qint64 removalsInJournal_ = 0;
    bool rewriteDue_ = false;     // the journal holds removals or entries that cannot be sent
    qint64 compactAt_ = 0;        // no new journal before this many removals: the last try failed
    QString writeProblem_;
    qint64 dropped_ = 0;
    qint64 rejected_ = 0;
    qint64 removed_ = 0;
};
