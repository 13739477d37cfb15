#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A small disk of its own: a tmpfs mounted in a private mount namespace of the calling
// thread, which the test fills and empties as it likes. A write to a full one fails with
// "No space left on device", as on a real full disk. Needs the right to make namespaces and
// mounts (root); Problem() says why there is none.
class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes);
        if (::unshare(CLONE_NEWNS) != 0)
            fail("unshare(CLONE_NEWNS)");
        // What is mounted here stays here.
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            fail("making / private");
        else if (::mount("tmpfs", Path().toLocal8Bit().constData(), "tmpfs", 0, options.c_str()) != 0)
            fail("mounting a tmpfs");
        else
            mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(Path().toLocal8Bit().constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return mounted_; }
    const QString& Problem() const { return problem_; }
    QString Path() const { return folder_.path(); }
    QString FilePath(const QString& name) const { return QDir(Path()).filePath(name); }

    // Nothing can be written on it any more.
    bool MakeReadOnly() { return ::mount("tmpfs", Path().toLocal8Bit().constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

    // Fills what is left with a file of its own, until the disk says it is full.
    void Fill()
    {
        const int fd = ::open(fillerPath().constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        static const char block[4096] = {};
        for (std::size_t size = sizeof block; size > 0; size /= 2) {
            while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
            }
        }
        ::close(fd);
    }
    // Makes the room the filler took.
    void Free() { ::unlink(fillerPath().constData()); }

private:
    QByteArray fillerPath() const { return FilePath(QStringLiteral("filler")).toLocal8Bit(); }
    void fail(const char* step)
    {
        problem_ = QStringLiteral("no small disk here: %1 failed: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    }

    QTemporaryDir folder_;
    bool mounted_ = false;
    QString problem_;
};
