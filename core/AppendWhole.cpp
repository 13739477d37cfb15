#include "core/AppendWhole.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <QFile>

// Written to the descriptor itself: QFile gives no reason for a write that stopped short.
QString AppendWhole(QFile& file, QByteArrayView bytes)
{
    const int fd = file.handle();
    const off_t start = ::lseek(fd, 0, SEEK_END);
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= written;
    }
    if (left == 0 && ::fdatasync(fd) == 0)
        return {};
    const QString why = left > 0 && errno == 0 ? QStringLiteral("the disk took only part of it")
                                               : QString::fromLocal8Bit(std::strerror(errno));
    [[maybe_unused]] const int truncated = ::ftruncate(fd, start);
    return why;
}
