#pragma once

#include <QByteArray>

#include "sources/KissFormat.h"
#include "support/Beacons.h"

// C0 00 <escaped beacon> C0, as a software TNC sends one beacon.
inline QByteArray kissBeacon(const Beacon& beacon)
{
    return KissFrame(QByteArray(1, '\0') + beaconBytes(beacon));
}
