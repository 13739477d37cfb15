#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "orbit/Orbit.h"

// The station of a SatNOGS DB observer, named as its callsign and Maidenhead locator
// ("DL1ABC-JO62rm"): the centre of the locator's square; none where the name holds none.
std::optional<Geodetic> ObserverStation(std::string_view observer);

// What the program knows to place its receptions: the orbit from the element sets it has,
// and where this station stands.
struct OrbitContext {
    std::shared_ptr<const Orbit> orbit;  // none: no element set is known
    std::optional<Geodetic> ownStation;

    // Where the satellite was at `utcMs` as this station saw it, or as `observer` (a SatNOGS
    // DB observer's name) saw it; look angles only where that station's place is known. None
    // without an orbit for the instant.
    std::optional<OrbitPoint> At(double utcMs, std::optional<std::string_view> observer = std::nullopt) const;
};
