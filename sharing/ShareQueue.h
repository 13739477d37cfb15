#pragma once

#include <deque>
#include <memory>

#include <QByteArray>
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
// its own ("A"). Reading the journal back gives the frames still waiting; an unfinished
// last line is no entry. One program at a time uses a journal. At most `capacity` frames
// wait: the oldest make way, and are counted.
class ShareQueue {
public:
    static constexpr int CAPACITY = 100000;

    explicit ShareQueue(QString path, int capacity = CAPACITY);
    ~ShareQueue();
    ShareQueue(const ShareQueue&) = delete;
    ShareQueue& operator=(const ShareQueue&) = delete;

    // Takes the journal and reads what earlier runs left in it; false, with why, when
    // another program has it or it cannot be read or written.
    bool Open(QString& why);
    // False, with why, when the frame could not be written: it is then not queued.
    bool Append(const WaitingFrame& frame, QString& why);
    const WaitingFrame& Oldest() const { return waiting_.front(); }
    // The oldest has been acknowledged; false, with why, when the journal could not say so.
    bool RemoveOldest(QString& why);

    int Size() const { return static_cast<int>(waiting_.size()); }
    bool IsEmpty() const { return waiting_.empty(); }
    // Frames that made way for newer ones since the queue was opened.
    qint64 Dropped() const { return dropped_; }
    // Frames that left the queue since it was opened, acknowledged or made way: while this
    // stays the same, the oldest stays the same frame.
    qint64 Removed() const { return removed_; }

private:
    bool writeLine(const QByteArray& line, QString& why);
    // Rewrites the journal with the waiting frames only, once removals outnumber them.
    bool compact(QString& why);

    QString path_;
    int capacity_;
    std::unique_ptr<QLockFile> lock_;
    QFile journal_;
    std::deque<WaitingFrame> waiting_;
    qint64 removalsInJournal_ = 0;
    qint64 dropped_ = 0;
    qint64 removed_ = 0;
};
