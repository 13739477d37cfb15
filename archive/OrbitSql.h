#pragma once

#include <optional>

#include <QString>

#include "orbit/Orbit.h"
#include "orbit/Tle.h"

// The statements and columns both archives use for element sets and for where the satellite
// was at each reception, with $1, $2 ... for parameters; each archive hands a binder and a
// reader of its own kind of values.
namespace OrbitSql {
// The reception's orbit columns, in the order bound and read.
constexpr const char* COLUMNS[] = {"latitude", "longitude", "altitude_km", "sunlit", "beta_deg",
                                   "elevation_deg", "azimuth_deg", "range_km", "range_rate_km_s"};
constexpr int COLUMN_COUNT = static_cast<int>(std::size(COLUMNS));

// "latitude, longitude, ..."; with `prefix`, each after it ("r.latitude, ...").
QString ColumnList(const QString& prefix = {});
// "latitude = $1, ..., range_rate_km_s = $9".
QString Assignments();

// $1 catalogue number, $2 epoch, $3 name, $4 line 1, $5 line 2, $6 source, $7 when it came;
// gives the id of a set new to the archive, nothing for one it holds.
extern const char* const INSERT_TLE;
// Name, line 1 and line 2 of every set, by epoch.
extern const char* const SELECT_TLES;
// The sets of SELECT_TLES's rows, each row's three columns a line of `lines`.
std::vector<TleSet> ArchivedTles(std::string_view lines);

template <typename Binder>
void BindTle(const TleSet& set, const QString& source, qint64 receivedMs, Binder& bind)
{
    bind.Integer(set.catalogueNumber);
    bind.Instant(std::optional(static_cast<qint64>(set.epochMs)));
    bind.Text(QString::fromStdString(set.name));
    bind.Text(QString::fromStdString(set.line1));
    bind.Text(QString::fromStdString(set.line2));
    bind.Text(source);
    bind.Instant(std::optional(receivedMs));
}

// NULLs where the orbit is not known, and the look angles where the station is not.
template <typename Binder>
void BindOrbit(const std::optional<OrbitPoint>& point, Binder& bind)
{
    const auto placed = [&](double value) { return point ? std::optional(value) : std::nullopt; };
    const auto seen = [&](double LookAngles::*value) {
        return point && point->look ? std::optional((*point->look).*value) : std::nullopt;
    };
    const Geodetic under = point ? point->subSatellite : Geodetic{};
    bind.Number(placed(under.latitudeDeg));
    bind.Number(placed(under.longitudeDeg));
    bind.Number(placed(under.altitudeKm));
    bind.Flag(point ? std::optional(point->sunlit) : std::nullopt);
    bind.Number(placed(point ? point->betaAngleDeg : 0));
    bind.Number(seen(&LookAngles::elevationDeg));
    bind.Number(seen(&LookAngles::azimuthDeg));
    bind.Number(seen(&LookAngles::rangeKm));
    bind.Number(seen(&LookAngles::rangeRateKmS));
}

template <typename Reader>
std::optional<OrbitPoint> ReadOrbit(Reader& read)
{
    const std::optional<double> latitude = read.Number();
    const std::optional<double> longitude = read.Number();
    const std::optional<double> altitude = read.Number();
    const std::optional<bool> sunlit = read.Flag();
    const std::optional<double> beta = read.Number();
    const std::optional<double> elevation = read.Number();
    const std::optional<double> azimuth = read.Number();
    const std::optional<double> range = read.Number();
    const std::optional<double> rangeRate = read.Number();
    if (!latitude || !longitude || !altitude || !sunlit || !beta)
        return std::nullopt;
    OrbitPoint point{{*latitude, *longitude, *altitude}, *sunlit, *beta, std::nullopt};
    if (elevation && azimuth && range && rangeRate)
        point.look = LookAngles{*elevation, *azimuth, *range, *rangeRate};
    return point;
}
} // namespace OrbitSql
