/*
 * Reads a share queue's journal in 64 KiB blocks into the frames still waiting and the lines to
 * reject, and writes the line that queues a frame. ReadQueueJournal splits the blocks into lines,
 * keeping at most 16 KiB of any line. It passes each whole line to readEntry, which replays "F"
 * and "A" entries in order onto the waiting queue. wholeLength ends at the last line end, so a
 * tail cut short is never read as an entry.
 */
#include "sharing/QueueJournal.h"

#include <algorithm>

#include <QIODevice>

#include "sharing/RejectedFrames.h"

namespace {

constexpr qsizetype LONGEST_LINE = 16 * 1024;
constexpr qsizetype LONGEST_FRAME = 4096;
constexpr qint64 BLOCK_SIZE = 64 * 1024;
constexpr qsizetype LINE_SHOWN = 64;

bool isHex(QByteArrayView text)
{
    // Only ASCII hex digits, with no sign, space or prefix.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// A time the queue can have written: from 1990 to 2100.
bool isPlausible(const QDateTime& time)
{
    static const QDateTime earliest(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime latest(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
    return time >= earliest && time < latest;
}

void readEntry(QByteArrayView line, QueueJournal& journal)
{
    if (line.isEmpty())
        return;
    if (line == "A") {
        ++journal.removals;
        // An "A" with nothing waiting still counts in removals but removes nothing.
        if (!journal.waiting.empty())
            journal.waiting.pop_front();
        return;
    }
    // Splitting on single spaces means a doubled space gives an empty part and four parts, so the
    // line is not an entry.
    const QList<QByteArray> parts = line.toByteArray().split(' ');  // an "F" line has exactly three parts
    if (parts.size() != 3 || parts[0] != "F") {
        journal.rejected << InvalidEntryLine({}, {}, QStringLiteral("not a queue entry: ")
                                                      + QString::fromUtf8(line.first(std::min(line.size(), LINE_SHOWN))));
        return;
    }
    const QByteArray& time = parts[1];
    const QByteArray& hex = parts[2];
    bool ok = false;
    // toLongLong fails on text or a number out of range, leaving ok false and ms 0.
    const qint64 ms = time.toLongLong(&ok);
    const QDateTime received = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    QString why;
    // The frame is checked before the time, so a line bad in both is given the frame's reason.
    if (hex.isEmpty() || hex.size() % 2 != 0 || hex.size() > 2 * LONGEST_FRAME || !isHex(hex))
        why = QStringLiteral("the frame is not 1 to %1 bytes in hexadecimal").arg(LONGEST_FRAME);
    else if (!ok || !isPlausible(received))
        why = QStringLiteral("the reception time is not an instant from 1990 to 2100");
    if (!why.isEmpty()) {
        // The time is shown as ISO 8601 only when it is readable and plausible, otherwise as
        // written in the journal.
        journal.rejected << InvalidEntryLine(ok && isPlausible(received) ? received.toString(Qt::ISODateWithMs).toLatin1() : time,
                                             hex, why);
        return;
    }
    // Hex of either case is read; JournalEntry writes upper case.
    journal.waiting.push_back({received, QByteArray::fromHex(hex)});
}

} // namespace

QByteArray JournalEntry(const WaitingFrame& frame)
{
    // A frame 01 AB received at 1000 ms gives "F 1000 01AB\n".
    return "F " + QByteArray::number(frame.receivedUtc.toMSecsSinceEpoch()) + ' ' + frame.frame.toHex().toUpper() + '\n';
}

QueueJournal ReadQueueJournal(QIODevice& device)
{
    QueueJournal journal;
    QByteArray block(BLOCK_SIZE, Qt::Uninitialized);
    QByteArray line;
    qint64 overlong = 0;  // the length so far of a line too long to keep, 0 while none
    qint64 offset = 0;
    // A read of 0 ends the journal; a failed read returns what was read so far, along with the
    // error.
    for (qint64 length; (length = device.read(block.data(), block.size())) != 0; offset += length) {
        if (length < 0) {
            journal.error = device.errorString();
            return journal;
        }
        QByteArrayView rest(block.constData(), length);
        while (!rest.isEmpty()) {
            const qsizetype lf = rest.indexOf('\n');
            const QByteArrayView piece = rest.first(lf < 0 ? rest.size() : lf);
            // Once a line grows past LONGEST_LINE its bytes are only counted, including those
            // already kept: 16000 kept and then 500 more gives 16500.
            if (overlong == 0 && line.size() + piece.size() <= LONGEST_LINE)
                line.append(piece);
            else
                overlong = std::max<qint64>(overlong, line.size()) + piece.size();
            // No line end in this block: the piece waits in `line` for the next block.
            if (lf < 0)
                break;
            // The offset just past this line's LF, counted from the start of the device.
            journal.wholeLength = offset + (rest.constData() - block.constData()) + lf + 1;
            if (overlong > 0)
                journal.rejected << InvalidEntryLine({}, {}, QStringLiteral("a line of %1 bytes, longer than any entry").arg(overlong));
            else
                readEntry(line.endsWith('\r') ? QByteArrayView(line).chopped(1) : QByteArrayView(line), journal);
            line.resize(0);
            overlong = 0;
            rest = rest.sliced(lf + 1);
        }
    }
    return journal;
}
