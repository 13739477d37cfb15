#pragma once

#include <optional>

#include <QString>

#include "orbit/EarthFrames.h"

struct Settings;

// Where this station stands, as its settings say: LATITUDE and LONGITUDE in decimal degrees,
// ALTITUDE in metres (0 where not set); none, with why, where they are not set or not numbers.
std::optional<Geodetic> StationOfSettings(const Settings& settings, QString& why);

// MIN_ELEVATION in degrees (0 where not set); none, with why, where it is not a number.
std::optional<double> MinElevationOfSettings(const Settings& settings, QString& why);
