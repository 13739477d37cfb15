/*
 * Places receptions by station: a named observer's station comes from the locator after the name's
 * last dash, and a name without a locator gives no look angles rather than this station's.
 */
#include "orbit/ReceptionOrbit.h"

#include "orbit/Maidenhead.h"

std::optional<Geodetic> ObserverStation(std::string_view observer)
{
    const std::size_t dash = observer.rfind('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    return MaidenheadCentre(observer.substr(dash + 1));
}

std::optional<OrbitPoint> OrbitContext::At(double utcMs, std::optional<std::string_view> observer) const
{
    if (!orbit)
        return std::nullopt;
    return orbit->PointAt(utcMs, observer ? ObserverStation(*observer) : ownStation);
}
