/*
 * Places receptions on the satellite's orbit from the archive's element sets. StoreTles adds sets
 * and then reads every set back, builds one OrbitContext from them, and re-places only the
 * receptions whose nearest set is new. PlaceAllReceptions re-places every reception with the same
 * context. PlaceOfReception is the placer both pass to Archive::UpdateOrbit.
 */
#include "archive/ArchiveOrbit.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Not every set in `sets` can be given to SGP4: the nearest usable one decides.
OrbitContext contextOf(const std::vector<TleSet>& sets, const std::optional<Geodetic>& ownStation)
{
    // With no sets the context carries no Orbit at all.
    return {sets.empty() ? nullptr : std::make_shared<const Orbit>(sets), ownStation};
}

PlaceReception placerOf(const OrbitContext& context)
{
    // Captures the context by reference: it must outlive every call of the placer, which holds
    // because both callers keep it alive across their UpdateOrbit call.
    return [&context](qint64 utcMs, ReceptionSource source, const QString& station) {
        return PlaceOfReception(context, utcMs, source, station);
    };
}

} // namespace

std::optional<OrbitPoint> PlaceOfReception(const OrbitContext& context, qint64 utcMs, ReceptionSource source, const QString& station)
{
    const auto ms = static_cast<double>(utcMs);
    // Only SatNOGS DB receptions are seen from their own observer, named by the station text; all
    // others are seen from the context's own station.
    if (source != ReceptionSource::SatnogsDb)
        return context.At(ms);
    const std::string observer = station.toStdString();
    return context.At(ms, observer);
}

TimeRange RangeNearestTo(std::span<const TleSet> added, std::span<const TleSet> sets)
{
    if (added.empty())
        return {std::optional<qint64>(0), std::optional<qint64>(0)};
    const auto byEpoch = [](const TleSet& a, const TleSet& b) { return a.epochMs < b.epochMs; };
    const double first = std::min_element(added.begin(), added.end(), byEpoch)->epochMs;
    const double last = std::max_element(added.begin(), added.end(), byEpoch)->epochMs;
    std::optional<double> before;
    std::optional<double> after;
    for (const TleSet& set : sets) {
        // Strict comparisons leave out sets whose epochs equal the first or last added epoch.
        if (set.epochMs < first && (!before || set.epochMs > *before))
            before = set.epochMs;
        if (set.epochMs > last && (!after || set.epochMs < *after))
            after = set.epochMs;
    }
    TimeRange range;
    if (before)
        range.sinceMs = static_cast<qint64>(std::floor((*before + first) / 2));
    if (after)
        range.untilMs = static_cast<qint64>(std::ceil((last + *after) / 2)) + 1;
    return range;
}

bool StoreTles(Archive& archive, std::span<const TleSet> sets, const QString& source, qint64 receivedMs,
               const std::optional<Geodetic>& ownStation, StoredTles& stored, QString& why)
{
    stored = {};
    std::vector<TleSet> all;
    if (!archive.AddTles(sets, source, receivedMs, stored.added, why) || !archive.ReadTles(all, why))
        return false;
    // No new set means no reception's nearest set changed, so nothing is placed again.
    if (stored.added == 0)
        return true;
    const OrbitContext context = contextOf(all, ownStation);
    return archive.UpdateOrbit(RangeNearestTo(sets, all), placerOf(context), stored.placed, why);
}

bool PlaceAllReceptions(Archive& archive, const std::optional<Geodetic>& ownStation, qint64& placed, QString& why)
{
    std::vector<TleSet> all;
    if (!archive.ReadTles(all, why))
        return false;
    const OrbitContext context = contextOf(all, ownStation);
    return archive.UpdateOrbit({}, placerOf(context), placed, why);
}
