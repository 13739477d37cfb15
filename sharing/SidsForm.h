#pragma once

#include <QByteArray>
#include <QDateTime>

struct SidsStation;

// One received frame as a SiDS server takes it: form fields, encoded for the body and the
// query string alike (application/x-www-form-urlencoded).
//   noradID, source (the callsign), timestamp (UTC, ISO 8601 with milliseconds and "Z"),
//   frame (the AX.25 frame as received, upper-case hexadecimal), locator=longLat,
//   longitude ("13.4050E" / "70.5000W"), latitude ("52.5200N" / "33.9000S"), version.
QByteArray SidsFormFields(const SidsStation& station, const QByteArray& frame, const QDateTime& receivedUtc);
