/*
 * Opens input files and reads them in blocks, with pipes and FIFOs handled through their file
 * descriptor. A FIFO is opened without blocking for a writer. Reads on a sequential device poll in
 * short turns, so a caller can end an idle wait.
 */
#include "sources/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

namespace {

// One poll turn in milliseconds; how often `stillWanted` is asked while a pipe stays silent.
constexpr int WAIT_TURN_MS = 100;

bool isFifo(const QString& path)
{
    struct stat status {};
    // When stat fails the path is treated as not a FIFO, and the plain open below then gives the
    // reason.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

} // namespace

QString OpenInput(QFile& file, const QString& path)
{
    // Checked before opening, since a folder would otherwise not give a clear reason.
    if (QFileInfo(path).isDir())
        return QStringLiteral("it is a folder");
    file.setFileName(path);
    if (!isFifo(path))
        return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
    // Opened for reading, a FIFO would wait here until a writer opens it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // With AutoCloseHandle, the QFile closes the descriptor once it has taken it; if it does not
    // take it, the descriptor is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

ReadBlock BlockReader(QFile& file, std::function<bool()> stillWanted)
{
    // A regular file is read straight through QFile, with no polling.
    if (!file.isSequential())
        return [&file](char* buffer, qint64 capacity) { return file.read(buffer, capacity); };
    return [&file, stillWanted = std::move(stillWanted)](char* buffer, qint64 capacity) -> qint64 {
        // Reads go to the descriptor itself, past QFile's buffering, so poll and read see the same
        // data.
        const int fd = file.handle();
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, WAIT_TURN_MS);
            // An interrupted poll is simply tried again; any other poll failure is a read error.
            if (polled < 0 && errno != EINTR)
                return -1;
            if (polled > 0) {
                const ssize_t length = ::read(fd, buffer, static_cast<size_t>(capacity));
                // A read of 0 (the writer has closed) or a real error is returned; EAGAIN and
                // EINTR go round again.
                if (length >= 0 || (errno != EAGAIN && errno != EINTR))
                    return length;
            }
            // A turn with no data asks `stillWanted`; a false ends the reading with 0, as at the
            // stream's end. Without it, the wait goes on until data or an end comes.
            if (stillWanted && !stillWanted())
                return 0;
        }
    };
}
