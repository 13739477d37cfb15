/*
 * Turns the station's text settings into numbers for orbit work. Both functions parse through
 * numberOf, which trims the text and gives the fallback for a blank one and none for a non-number
 * or an infinite one. Each function reports a failure through `why`.
 */
#include "config/StationPlace.h"

#include <cmath>

#include "config/Settings.h"

namespace {

// A setting's number; `fallback` where it is not set, none where it is not a number.
std::optional<double> numberOf(const QString& text, std::optional<double> fallback)
{
    if (text.trimmed().isEmpty())
        return fallback;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<Geodetic> StationOfSettings(const Settings& settings, QString& why)
{
    const std::optional<double> latitude = numberOf(settings.Sharing.Latitude, std::nullopt);
    const std::optional<double> longitude = numberOf(settings.Sharing.Longitude, std::nullopt);
    const std::optional<double> altitude = numberOf(settings.Altitude, 0.0);
    // Latitude and longitude have no fallback, so a blank one, or one beyond ±90 or ±180, gives
    // the same message.
    if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) {
        why = QStringLiteral("the station's LATITUDE and LONGITUDE (decimal degrees) are not set");
        return std::nullopt;
    }
    if (!altitude) {
        why = QStringLiteral("ALTITUDE is not a number of metres: ") + settings.Altitude;
        return std::nullopt;
    }
    // ALTITUDE's metres are divided by 1000, so 250 passes as 0.25.
    return Geodetic{*latitude, *longitude, *altitude / 1000};
}

std::optional<double> MinElevationOfSettings(const Settings& settings, QString& why)
{
    const std::optional<double> degrees = numberOf(settings.MinElevation, 0.0);
    // `why` is written only on failure, and no range is checked: -5 passes.
    if (!degrees)
        why = QStringLiteral("MIN_ELEVATION is not a number of degrees: ") + settings.MinElevation;
    return degrees;
}
