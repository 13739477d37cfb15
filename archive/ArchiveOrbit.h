#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "archive/Archive.h"
#include "orbit/ReceptionOrbit.h"

// Where the satellite was at a reception: from a SatNOGS DB observer's locator for what the
// SatNOGS DB brought, else from this station.
std::optional<OrbitPoint> PlaceOfReception(const OrbitContext& context, qint64 utcMs, ReceptionSource source, const QString& station);

// The reception instants whose nearest element set is one of `added`, among all of `sets`
// (which hold them): from halfway to the epoch before the first of them to halfway to the
// epoch after the last; open beyond the first and last epochs.
TimeRange RangeNearestTo(std::span<const TleSet> added, std::span<const TleSet> sets);

// What storing element sets did.
struct StoredTles {
    qint64 added = 0;    // sets new to the archive
    qint64 placed = 0;   // receptions placed again
};

// Keeps `sets` in the archive, from `source`, and places again the receptions whose nearest
// set is a new one, seen from `ownStation` where not a SatNOGS DB observer's.
bool StoreTles(Archive& archive, std::span<const TleSet> sets, const QString& source, qint64 receivedMs,
               const std::optional<Geodetic>& ownStation, StoredTles& stored, QString& why);

// Places every reception again from the archive's sets; `placed` counts them. Without a set
// the orbit values are cleared.
bool PlaceAllReceptions(Archive& archive, const std::optional<Geodetic>& ownStation, qint64& placed, QString& why);
