#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include "sources/KissFormat.h"

// Beacons for the benchmarks: CQ from VORNAK-1, the given on-board clock, and telemetry
// bytes that vary with n.
inline QByteArray SyntheticBeacon(int n, quint32 clock)
{
    constexpr int length = 58;
    QByteArray bytes(length, '\0');
    const char* calls[] = {"CQ    ", "VORNAK"};
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 6; ++i)
            bytes[7 * c + i] = static_cast<char>(calls[c][i] << 1);
        bytes[7 * c + 6] = static_cast<char>(0x60 | (2 * c));
    }
    bytes[14] = 0x03;
    bytes[15] = static_cast<char>(0xF0);
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = static_cast<char>(clock >> (24 - 8 * i));
    for (int i = 35; i < length; ++i)
        bytes[i] = static_cast<char>((n * 7 + i * 13) % 256);
    return bytes;
}

// The beacon as a KISS data frame for port 0: C0 00 <escaped beacon> C0.
inline QByteArray SyntheticKissFrame(int n, quint32 clock)
{
    return KissFrame(QByteArray(1, '\0') + SyntheticBeacon(n, clock));
}

// A pass's beacon n: the on-board clock 30 s further on per beacon.
inline QByteArray SyntheticPassBeacon(int n)
{
    return SyntheticBeacon(n, 710622224u + 30u * static_cast<quint32>(n));
}

// The reception time of beacon n to the second, one a second: "2022-01-26 HH:MM:SS".
inline QString SyntheticClockText(int n)
{
    return QStringLiteral("2022-01-26 %1:%2:%3")
        .arg(n / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(n % 60, 2, 10, QLatin1Char('0'));
}

// The reception time of beacon n, one a second from 2022-01-26 00:00:00 on, over as many
// days as it takes: "YYYY-MM-DD HH:MM:SS".
inline QString SyntheticReceptionText(int n)
{
    return QDateTime(QDate(2022, 1, 26), QTime(0, 0), Qt::UTC).addSecs(n).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Beacon n as a line of a SatNOGS export.
inline QByteArray SyntheticSatnogsLine(int n)
{
    return SyntheticClockText(n).toLatin1() + '|' + SyntheticPassBeacon(n).toHex().toUpper() + "\r\n";
}

inline void WriteBenchFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
