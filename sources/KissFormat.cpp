/*
 * Encodes and decodes KISS framing: escaping and unescaping, splitting a stream into raw frames,
 * and reading and writing timestamp frames. A stream is split by KissDeframer, each raw frame is
 * unescaped by KissUnescape, and then a timestamp frame goes to KissTimestamp. KissFrame and
 * KissTimestampFrame build frames for writing.
 */
#include "sources/KissFormat.h"

#include <algorithm>
#include <utility>

#include <QtEndian>

#include "core/time/LocaleText.h"
#include "core/time/TimeBase.h"

QByteArray KissUnescape(QByteArrayView frame)
{
    // Without any FESC there is nothing to undo, and the frame is copied as it is.
    if (!frame.contains(Kiss::FESC))
        return frame.toByteArray();
    // One scan gives the bytes of the two passes: DB DC and DB DD pairs can never share a
    // byte, and the C0 written for DB DC cannot form a DB DD pair with its neighbours.
    QByteArray out(frame.size(), Qt::Uninitialized);
    char* write = out.data();
    for (qsizetype i = 0; i < frame.size(); ++i) {
        const char next = i + 1 < frame.size() ? frame[i + 1] : '\0';
        // Traced: DB DC gives C0; DB DD gives DB; DB DB DD gives DB DB, because the first DB is
        // followed by DB and is copied as is.
        if (frame[i] == Kiss::FESC && next == Kiss::TFEND) {
            *write++ = Kiss::FEND;
            ++i;
        } else if (frame[i] == Kiss::FESC && next == Kiss::TFESC) {
            *write++ = Kiss::FESC;
            ++i;
        } else {
            *write++ = frame[i];
        }
    }
    // Each pair written as one byte leaves the output shorter than the input; this cuts off the
    // unwritten tail.
    out.truncate(write - out.constData());
    return out;
}

QByteArray KissFrame(QByteArrayView bytes)
{
    QByteArray out;
    // Only the two FENDs are reserved for; each escaped byte grows the array past this.
    out.reserve(bytes.size() + 2);
    out += Kiss::FEND;
    for (const char byte : bytes) {
        if (byte == Kiss::FEND)
            out.append(Kiss::FESC).append(Kiss::TFEND);
        else if (byte == Kiss::FESC)
            out.append(Kiss::FESC).append(Kiss::TFESC);
        else
            out += byte;
    }
    out += Kiss::FEND;
    return out;
}

KissDeframer::KissDeframer(qsizetype maxFrameLength) : maxFrameLength_(maxFrameLength) {}

void KissDeframer::Feed(QByteArrayView bytes,
                        const std::function<void(QByteArrayView rawFrame)>& onFrame)
{
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype fend = bytes.indexOf(Kiss::FEND, pos);
        // Outside a frame, everything up to the next FEND is skipped, and that FEND opens a frame.
        if (!inFrame_) {
            if (fend < 0)
                return;
            inFrame_ = true;
            pos = fend + 1;
            continue;
        }
        const qsizetype end = fend < 0 ? bytes.size() : fend;
        const QByteArrayView piece = bytes.sliced(pos, end - pos);
        // The limit counts the bytes held plus this piece: with a limit of 10, 8 held and a piece
        // of 5 make 13, so the frame is dropped. Setting pos to end leaves the closing FEND to be
        // found again outside a frame, where it opens the next one.
        if (maxFrameLength_ > 0 && pending_.size() + piece.size() > maxFrameLength_) {
            // The rest of this frame is skipped up to its closing FEND, which opens the next.
            ++discarded_;
            pending_.clear();
            inFrame_ = false;
            pos = end;
            continue;
        }
        // No closing FEND in these bytes: the piece is held until a later Feed finishes the frame.
        if (fend < 0) {
            pending_.append(piece);
            return;
        }
        pos = fend + 1;
        // The state is settled before onFrame runs, so a throwing callback loses nothing else.
        if (!pending_.isEmpty()) {
            pending_.append(piece);
            // The held bytes are moved out, so pending_ is empty again before onFrame runs.
            const QByteArray spanning = std::exchange(pending_, QByteArray());
            onFrame(spanning);
        } else if (!piece.isEmpty()) {
            // A frame lying wholly within these bytes is passed as a view with no copy; two FENDs
            // in a row give an empty piece and no call.
            onFrame(piece);
        }
    }
}

void KissDeframer::Reset()
{
    pending_.clear();
    inFrame_ = false;
}

std::optional<Reception> KissTimestamp(QByteArrayView frame, const LocaleText& locale)
{
    if (frame.isEmpty() || frame.front() != Kiss::TIMESTAMP)
        return std::nullopt;

    constexpr qsizetype numericLength = 9;
    // The numeric form is the 0x09 command byte followed by 8 bytes of milliseconds.
    if (frame.size() == numericLength) {
        const quint64 milliseconds = qFromBigEndian<quint64>(frame.data() + 1);
        // Only whole seconds go to the date: 5007 ms gives second 5, and the text ends ".007 UTC".
        const auto date = UnixSecondsToDate(static_cast<double>(milliseconds / 1000));
        // When no date can be made, the text starts at "." and the reception carries no instant.
        QString text = date ? locale.GeneralDateText(*date) : QString();
        text += u'.';
        text += QString::number(milliseconds % 1000).rightJustified(3, u'0');
        text += QStringLiteral(" UTC");
        return Reception(std::move(text), date ? std::optional(static_cast<qint64>(milliseconds)) : std::nullopt);
    }

    constexpr qsizetype charsBeforeUtc = 24;
    constexpr qsizetype stampLength = 27;
    // A 0x09 byte followed by a 24-character text and then "UTC" has "UTC" at position 25, and the
    // stamp is taken from byte 1.
    const qsizetype utc = frame.indexOf(QByteArrayView("UTC"));
    if (utc < charsBeforeUtc)
        return std::nullopt;
    const QByteArrayView stamp = frame.sliced(utc - charsBeforeUtc);
    // A frame that ends early gives fewer than 27 characters.
    return Reception(QString::fromLatin1(stamp.first(std::min(stamp.size(), stampLength))));
}

QByteArray KissTimestampFrame(QStringView text)
{
    QByteArray frame;
    // FEND, 0x09, the text and FEND: three bytes beyond the text.
    frame.reserve(text.size() + 3);
    frame.append(Kiss::FEND).append(Kiss::TIMESTAMP).append(text.toLatin1()).append(Kiss::FEND);
    return frame;
}
