/*
 * Writes the plain-text lines of the rejected file. Every field goes through OneLineText, so that
 * each entry stays on one line of the file, and an empty field is written as "-".
 */
#include "sharing/RejectedFrames.h"

#include "sharing/ShareQueue.h"

namespace {

constexpr qsizetype REPLY_SHOWN = 200;

} // namespace

QByteArray OneLineText(QByteArrayView text, qsizetype length)
{
    QByteArray line = text.first(std::min(length, text.size())).toByteArray();
    for (char& c : line) {
        // Bytes below 0x20 and DEL become spaces, while bytes from 0x80 up, such as UTF-8, are
        // kept.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return line;
}

QByteArray RefusedFrameLine(const WaitingFrame& frame, int status, QByteArrayView reply)
{
    // Converted to UTC so that the time is written ending in Z, whatever zone receivedUtc carries.
    return frame.receivedUtc.toUTC().toString(Qt::ISODateWithMs).toLatin1() + ' ' + frame.frame.toHex().toUpper() + ' '
         + QByteArray::number(status) + ' ' + OneLineText(reply, REPLY_SHOWN) + '\n';
}

QByteArray InvalidEntryLine(QByteArrayView time, QByteArrayView frame, const QString& reason)
{
    const auto field = [](QByteArrayView text) { return text.isEmpty() ? QByteArray("-") : OneLineText(text, text.size()); };
    const QByteArray why = reason.toUtf8();
    return field(time) + ' ' + field(frame) + " invalid " + OneLineText(why, why.size()) + '\n';
}
