/*
 * Appends bytes and syncs them, cutting the file back to its old size when the sync fails.
 */
#include "core/AppendWhole.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <QFile>

#include "core/WriteWhole.h"

QString AppendWhole(QFile& file, QByteArrayView bytes)
{
    const qint64 start = file.size();
    if (const QString why = WriteWhole(file, bytes); !why.isEmpty())
        return why;
    if (::fdatasync(file.handle()) == 0)
        return {};
    // errno is read before resize, which could change it.
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    file.resize(start);
    return why;
}
