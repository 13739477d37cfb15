/*
 * Collects element sets without duplicates, together with the station settings, into one
 * OrbitContext. Changed is emitted only when either of these really changed.
 */
#include "ui/WindowOrbit.h"

#include <algorithm>

int WindowOrbit::Add(const std::vector<TleSet>& sets)
{
    int added = 0;
    for (const TleSet& set : sets) {
        // Each set is matched against every set kept so far, including those added earlier in this
        // same call, so a set given twice is kept once.
        const bool known = std::any_of(sets_.begin(), sets_.end(), [&set](const TleSet& kept) {
            return kept.line1 == set.line1 && kept.line2 == set.line2;
        });
        if (!known) {
            sets_.push_back(set);
            ++added;
        }
    }
    if (added > 0) {
        // The Orbit is rebuilt from all the kept sets, and only when something was added.
        context_.orbit = std::make_shared<const Orbit>(sets_);
        emit Changed();
    }
    return added;
}

int WindowOrbit::AddLoaded(const std::vector<TleSet>& sets, const QString& source)
{
    const int added = Add(sets);
    // Loaded is emitted even when none of the sets was new.
    emit Loaded(sets, source);
    return added;
}

void WindowOrbit::SetStation(const std::optional<Geodetic>& station, double minElevationDeg)
{
    const auto same = [](const std::optional<Geodetic>& a, const std::optional<Geodetic>& b) {
        // Two empty stations are equal; otherwise all three coordinates must match exactly.
        return a.has_value() == b.has_value()
               && (!a || (a->latitudeDeg == b->latitudeDeg && a->longitudeDeg == b->longitudeDeg && a->altitudeKm == b->altitudeKm));
    };
    if (same(station, context_.ownStation) && minElevationDeg == minElevationDeg_)
        return;
    context_.ownStation = station;
    minElevationDeg_ = minElevationDeg;
    emit Changed();
}
