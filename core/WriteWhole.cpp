/*
 * Writes in a loop until every byte is written or a write returns 0 or -1. On a failure it takes
 * the device's error text, then trims a random-access file back by the bytes already written.
 */
#include "core/WriteWhole.h"

#include <QFileDevice>

QString WriteWhole(QIODevice& out, QByteArrayView bytes)
{
    qint64 written = 0;
    for (qint64 length; written < bytes.size() && (length = out.write(bytes.data() + written, bytes.size() - written)) > 0;)
        written += length;
    if (written == bytes.size())
        return {};
    const QString why = out.errorString();
    auto* file = qobject_cast<QFileDevice*>(&out);
    // Sequential devices cannot be resized, so only a seekable file is cut back, to its size minus
    // the bytes written here.
    if (written > 0 && file && !file->isSequential() && !file->resize(file->size() - written))
        return why + QStringLiteral("; part of it is left, as it could not be cut back: ") + file->errorString();
    return why;
}
