#pragma once

// A loopback KISS server for the soak programs: it sends numbered beacons over one
// connection as fast as it can, in random pieces of 1..3000 bytes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "SyntheticBeacons.h"

// Says what failed; the soak's exit status.
inline int soakFailed(const char* what)
{
    std::fprintf(stderr, "FAILED: %s\n", what);
    return 1;
}

// The frame number as the on-board clock makes every beacon distinct.
inline QByteArray soakFrame(int n)
{
    return SyntheticKissFrame(n, static_cast<quint32>(n));
}

// A listening socket on 127.0.0.1 and its port; -1 when there is none.
inline int soakListener(quint16& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1) != 0
        || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return listener;
}

// Sends frames 0..frames-1 to the first client, then waits for it to go.
inline void soakServe(int listener, int frames)
{
    const int peer = accept(listener, nullptr, nullptr);
    std::mt19937 random(7);
    QByteArray stream;
    for (int n = 0; n < frames; ++n) {
        stream += soakFrame(n);
        if (stream.size() < 64 * 1024 && n + 1 < frames)
            continue;
        qsizetype sent = 0;
        while (sent < stream.size()) {
            const qsizetype piece = std::min<qsizetype>(1 + random() % 3000, stream.size() - sent);
            const ssize_t written = send(peer, stream.constData() + sent, static_cast<size_t>(piece), MSG_NOSIGNAL);
            if (written <= 0) {
                close(peer);
                return;
            }
            sent += written;
        }
        stream.clear();
    }
    shutdown(peer, SHUT_WR);
    char drain[256];
    while (recv(peer, drain, sizeof drain, 0) > 0) {
    }
    close(peer);
}

// The daily logs in `folder` must hold `frames` beacon entries in order, each as it was
// sent: 0 when they do, the soak's failure status when not.
inline int soakCheckDailyLog(const QString& folder, int frames)
{
    QByteArray log;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*_vornak.kss")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            log += file.readAll();
    }
    int entries = 0;
    bool asSent = true;
    KissDeframer deframer;
    deframer.Feed(log, [&](QByteArrayView raw) {
        if (raw.front() == Kiss::TIMESTAMP)
            return;
        asSent &= raw == soakFrame(entries).sliced(1).chopped(1);
        ++entries;
    });
    std::printf("daily log: %d entries, %s\n", entries, asSent ? "every one as sent" : "NOT as sent");
    return entries == frames && asSent ? 0 : soakFailed("the daily log does not hold every frame as sent");
}
