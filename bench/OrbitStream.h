#pragma once

#include <QByteArray>

#include "tools/OrbitBeacons.h"

// Beacon k of a long run of the orbit's beacons as stations receive them: now and then an
// upset, in which one field reads wrong for a few beacons (a flag flipped, a value's top bit
// set), each field in turn, so that every field's limits are crossed sometimes.
inline BeaconFrame OrbitStreamBeacon(int k)
{
    constexpr int UPSET_EVERY = 400;  // beacons: an upset every 3 h 20 min
    constexpr int UPSET_LENGTH = 4;
    BeaconFrame beacon = OrbitBeacons::Beacon(k);
    if (k % UPSET_EVERY < UPSET_LENGTH) {
        const FieldDef& field = BeaconFormat::FIELDS[static_cast<std::size_t>(k / UPSET_EVERY % FIELD_COUNT)];
        beacon[static_cast<std::size_t>(field.byte - 1)] ^= static_cast<std::uint8_t>(1 << (field.bit < 0 ? 7 : field.bit));
    }
    return beacon;
}

// Beacon k as a line of a SatNOGS export.
inline QByteArray OrbitStreamSatnogsLine(int k)
{
    const BeaconFrame beacon = OrbitStreamBeacon(k);
    const QByteArray bytes(reinterpret_cast<const char*>(beacon.data()), static_cast<qsizetype>(beacon.size()));
    return OrbitBeacons::SatnogsReceptionText(k).toLatin1() + '|' + bytes.toHex().toUpper() + "\r\n";
}
