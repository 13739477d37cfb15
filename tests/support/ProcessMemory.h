#pragma once

#include <QFile>
#include <QString>

// A memory figure of a running process from /proc, in kB ("VmHWM:" the peak resident set,
// "VmRSS:" the resident set now); 0 when it cannot be read. `pid` may be "self".
inline long ProcessMemoryKb(const QString& pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toLong();
    }
    return 0;
}
