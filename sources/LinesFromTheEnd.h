#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>

// The non-empty lines of an export from its last to its first, read a block at a time from
// its end, so that memory holds a block and a line, whatever the size of the export. A
// line ends at LF, and a CR right before that LF is not part of it; the last line may have
// no end.
class LinesFromTheEnd {
public:
    // Copies `length` bytes from position `from` into `into`; false when it cannot.
    using ReadAt = std::function<bool(qint64 from, char* into, qint64 length)>;

    LinesFromTheEnd(qint64 size, ReadAt read);

    // The line before the one given last; none at the start, or when reading failed. The
    // view holds until the next call.
    std::optional<QByteArrayView> Next();
    bool Failed() const { return failed_; }
    // Where the line given last starts.
    qint64 LineStart() const { return end_ + 1; }

private:
    bool readBlockBefore();

    ReadAt read_;
    QByteArray window_;       // the bytes from windowStart_ on, up to the lines given already
    QByteArray spare_;
    qint64 windowStart_;
    qint64 end_;              // where the next line ends; -1 when the first line has been given
    bool terminated_ = false; // whether a LF follows end_
    bool failed_ = false;
};
