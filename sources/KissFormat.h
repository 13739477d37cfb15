#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/TelemetryRecord.h"

class LocaleText;

namespace Kiss {
constexpr char FEND = char(0xC0);
constexpr char FESC = char(0xDB);
constexpr char TFEND = char(0xDC);
constexpr char TFESC = char(0xDD);
constexpr char TIMESTAMP = char(0x09);
} // namespace Kiss

// Every DB DC becomes C0, then every DB DD becomes DB: two passes, left to right.
QByteArray KissUnescape(QByteArrayView frame);

// One frame for the wire: FEND, the bytes with C0 and DB escaped, FEND.
QByteArray KissFrame(QByteArrayView bytes);

// Splits a byte stream at FEND. Bytes before the first FEND are not part of a frame; a
// frame is the bytes between two FENDs, handed out exactly as received (escapes kept);
// empty frames are skipped. Bytes after the last FEND wait for more input. Fed by the
// file reader in one piece and by the live client read by read.
class KissDeframer {
public:
    // 0: no limit. Otherwise an unfinished frame that grows beyond it is discarded.
    explicit KissDeframer(qsizetype maxFrameLength = 0);

    // Calls onFrame with each frame that `bytes` completes, in order.
    void Feed(QByteArrayView bytes, const std::function<void(QByteArrayView rawFrame)>& onFrame);

    void Reset();
    qsizetype PendingLength() const { return pending_.size(); }
    long long DiscardedFrames() const { return discarded_; }

private:
    qsizetype maxFrameLength_;
    bool inFrame_ = false;
    QByteArray pending_;
    long long discarded_ = 0;
};

// The reception a timestamp frame (already un-escaped, command byte 0x09 first) tells, or
// none when it carries no usable time. Nine bytes: a big-endian millisecond count since
// 1970, the instant, written as general date text, ".", three digits and " UTC"; other
// lengths: the 27 characters that begin 24 before the first "UTC" at position 25 or later.
std::optional<Reception> KissTimestamp(QByteArrayView frame, const LocaleText& locale);

// The timestamp frame of a text: FEND, 0x09, the text as single bytes, FEND.
QByteArray KissTimestampFrame(QStringView text);
