#pragma once

#include <vector>

#include <QString>

#include "archive/SqliteArchive.h"
#include "support/Beacons.h"

// Archived beacons for the history window's tests.

// A pass of `count` beacons 30 s apart from `startMs`; beacon n has mode n % 4, battery
// byte `volts + n` and temperature byte 100 - n. The on-board clock tells the beacons of
// passes apart: the archive keeps every frame once.
inline std::vector<ArchiveEntry> pass(qint64 startMs, int count, int volts)
{
    std::vector<ArchiveEntry> entries;
    for (int n = 0; n < count; ++n) {
        ArchiveEntry entry;
        const auto clock = static_cast<quint32>(startMs / 1000 + n * 30);
        entry.frame = makeBeacon({{30, static_cast<std::uint8_t>(clock >> 24)}, {31, static_cast<std::uint8_t>(clock >> 16)},
                                  {32, static_cast<std::uint8_t>(clock >> 8)}, {33, static_cast<std::uint8_t>(clock)},
                                  {36, static_cast<std::uint8_t>(n % 4)}, {37, static_cast<std::uint8_t>(volts + n)},
                                  {42, static_cast<std::uint8_t>(100 - n)}});
        const qint64 ms = startMs + n * 30000LL;
        entry.reception = Reception(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate), ms);
        entries.push_back(entry);
    }
    return entries;
}

inline bool archive(const QString& file, const std::vector<ArchiveEntry>& entries)
{
    SqliteArchive archive(file);
    QString why;
    ArchiveWrite added;
    return archive.Open(why) && archive.Write(entries, added, why);
}
