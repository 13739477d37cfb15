#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include <QByteArray>

#include "core/TelemetryRecord.h"
#include "core/time/LocaleText.h"

// A 58-byte AX.25 beacon as sent over the air (byte number i is beacon[i - 1]).
using Beacon = BeaconFrame;

inline void setCall(Beacon& beacon, int first, const char* call, std::uint8_t ssidByte)
{
    for (int i = 0; i < 6; ++i) {
        const char c = *call ? *call++ : ' ';
        beacon[first - 1 + i] = static_cast<std::uint8_t>(c << 1);
    }
    beacon[first - 1 + 6] = ssidByte;
}

// CQ from VORNAK-1 with the given bytes set by their number.
inline Beacon makeBeacon(std::initializer_list<std::pair<int, std::uint8_t>> bytes = {})
{
    Beacon beacon{};
    setCall(beacon, 1, "CQ", 0x60);
    setCall(beacon, 8, "VORNAK", 0x63);
    beacon[14] = 0x03;
    beacon[15] = 0xF0;
    for (const auto& [index, value] : bytes)
        beacon[index - 1] = value;
    return beacon;
}

// The record of a beacon received at `time`.
inline TelemetryRecord recordOf(const Beacon& beacon, const QString& time = {})
{
    TelemetryRecord record;
    record.frame = beacon;
    record.reception.text = time;
    return record;
}

inline QByteArray beaconBytes(const Beacon& beacon)
{
    return QByteArray(reinterpret_cast<const char*>(beacon.data()), static_cast<qsizetype>(beacon.size()));
}

inline QByteArray beaconHex(const Beacon& beacon)
{
    return beaconBytes(beacon).toHex().toUpper();
}

inline LocaleText pointLocale()
{
    return LocaleText(u'.', QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
}

inline LocaleText commaLocale()
{
    return LocaleText(u',', QStringLiteral("dd.MM.yy"), QStringLiteral("HH:mm:ss t"));
}
