#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "core/FieldTexts.h"
#include "support/KissBeacons.h"

// Beacon n of a run: its on-board clock (bytes 30..33) counts n, so every record differs.
inline Beacon runBeacon(int n)
{
    const auto clock = static_cast<std::uint32_t>(n);
    return makeBeacon({{30, std::uint8_t(clock >> 24)}, {31, std::uint8_t(clock >> 16)},
                       {32, std::uint8_t(clock >> 8)}, {33, std::uint8_t(clock)},
                       {36, std::uint8_t(n % 3)}, {37, std::uint8_t(n)}});
}

// The on-board clock time beacon n decodes to.
inline QString runObcTime(int n)
{
    return ObcTimeText(recordOf(runBeacon(n)), pointLocale());
}

// Beacons first..last as KISS data frames, one after the other.
inline QByteArray runKissBeacons(int first, int last)
{
    QByteArray frames;
    for (int n = first; n <= last; ++n)
        frames += kissBeacon(runBeacon(n));
    return frames;
}

// Beacons first..last as a KISS log behind one timestamp.
inline QByteArray runKissLog(int first, int last)
{
    return KissFrame("\x09" "2022-01-26 19:39:39.123 UTC") + runKissBeacons(first, last);
}

// Beacons first..last as a SatNOGS export, newest line first as SatNOGS writes them.
inline QByteArray runSatnogsExport(int first, int last)
{
    QByteArray lines;
    for (int n = last; n >= first; --n)
        lines += "2022-01-26 19:39:39|" + beaconHex(runBeacon(n)) + "\r\n";
    return lines;
}
