#pragma once

#include <deque>

#include <QByteArray>
#include <QList>
#include <QString>

#include "sharing/ShareQueue.h"

class QIODevice;

// What a share queue's journal holds, read line by line with memory that does not grow
// with the journal: "F <ms since 1970> <hex>" queues a frame, "A" removes the oldest.
// Lines may end in LF or CR LF; what follows the last line end is a line cut short by a
// stop, never an entry. An entry that cannot be sent (a frame that is not 1 to 4096 bytes
// of hexadecimal, a time outside 1990..2100, a line that is no entry or longer than
// 16 KiB) is left out and given as a line for the rejected file.
struct QueueJournal {
    std::deque<WaitingFrame> waiting;
    QList<QByteArray> rejected;  // lines for the rejected file
    qint64 wholeLength = 0;      // the bytes up to the end of the last whole line
    qint64 removals = 0;         // "A" lines read
    QString error;               // why the journal could not be read, if it could not
};

QueueJournal ReadQueueJournal(QIODevice& journal);

// The journal line that queues `frame`.
QByteArray JournalEntry(const WaitingFrame& frame);
