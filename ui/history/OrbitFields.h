#pragma once

#include <array>
#include <span>
#include <string_view>

#include <QList>
#include <QString>

#include "core/FieldTable.h"
#include "orbit/Orbit.h"

// The orbit's values the history window charts beside the telemetry's, at each frame's first
// reception: numbered on after the telemetry fields, so that a chart, a tip and a choice take
// either kind of field by one number.
enum class OrbitField { Latitude, Longitude, Altitude, Sunlit, BetaAngle, Elevation, Range };
constexpr int ORBIT_FIELD_COUNT = 7;
constexpr int FIRST_ORBIT_FIELD = FIELD_COUNT;

constexpr bool IsOrbitField(int field)
{
    return field >= FIRST_ORBIT_FIELD && field < FIRST_ORBIT_FIELD + ORBIT_FIELD_COUNT;
}

constexpr int OrbitFieldNumber(OrbitField field)
{
    return FIRST_ORBIT_FIELD + static_cast<int>(field);
}

// Elevation and range are seen from a station: without one they are not offered.
constexpr bool NeedsStation(OrbitField field)
{
    return field == OrbitField::Elevation || field == OrbitField::Range;
}

// The caption, unit and words of any field, telemetry or orbit.
QString ChartedCaption(int field);
QString ChartedUnit(int field);
std::span<const std::string_view> ChartedWords(int field);

// The orbit field's value at a point; NaN for a look angle without a station.
double OrbitFieldValue(OrbitField field, const OrbitPoint& point);

// "\n<caption>: <value> <unit>" per orbit field of `fields`, at index n of `values` (one
// series per orbit field); nothing for a value not worked out.
QString OrbitTipValues(std::span<const int> fields, const std::array<std::vector<double>, ORBIT_FIELD_COUNT>& values, std::size_t n);
