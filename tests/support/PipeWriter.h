#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes into a pipe from a thread of its own, as another program would, and closes it: the
// reader sees the end only then. A reader that goes away ends the writing.
class PipeWriter {
public:
    // Into the FIFO at `path`, once a reader opens it: `bytes`, `times` over.
    PipeWriter(const QString& path, QByteArray bytes, qint64 times = 1)
        : fifo_(QFile::encodeName(path)),
          thread_([this, bytes, times] { writeAndClose(::open(fifo_.constData(), O_WRONLY), bytes, times); })
    {
    }
    // Into the pipe's end `fd`.
    PipeWriter(int fd, QByteArray bytes, qint64 times = 1)
        : thread_([this, fd, bytes, times] { writeAndClose(fd, bytes, times); })
    {
    }
    ~PipeWriter()
    {
        stop_ = true;
        // A writer still waiting for a reader to open the FIFO is let go.
        const int release = fifo_.isEmpty() ? -1 : ::open(fifo_.constData(), O_RDONLY | O_NONBLOCK);
        thread_.join();
        if (release >= 0)
            ::close(release);
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    // Bytes the pipe has taken so far.
    qint64 Written() const { return written_; }
    // The writer has closed its end: everything is written, or the reader has gone.
    bool Closed() const { return closed_; }

private:
    // Waits until the pipe takes more; false when the writer is to stop.
    bool writable(int fd) const
    {
        pollfd wait{fd, POLLOUT, 0};
        while (!stop_) {
            if (::poll(&wait, 1, 50) != 0)  // the timeout only lets a stop be seen
                return true;
        }
        return false;
    }

    bool writeAll(int fd, const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            if (!writable(fd))
                return false;
            const ssize_t length = ::write(fd, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
            if (length < 0 && errno == EAGAIN)
                continue;
            if (length <= 0)
                return false;
            at += length;
            written_ += length;
        }
        return true;
    }

    void writeAndClose(int fd, const QByteArray& bytes, qint64 times)
    {
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);  // a reader gone early fails the write only
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            for (qint64 round = 0; round < times && writeAll(fd, bytes); ++round) {
            }
            ::close(fd);
        }
        closed_ = true;
    }

    QByteArray fifo_;
    std::atomic<bool> stop_ = false;
    std::atomic<qint64> written_ = 0;
    std::atomic<bool> closed_ = false;
    std::thread thread_;
};
