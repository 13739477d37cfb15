/*
 * Gives orbit fields, numbered after the telemetry ones, captions, units and words, and turns
 * orbit points into values and tip lines. Each lookup takes one field number and branches on
 * IsOrbitField between the local tables and the telemetry ones.
 */
#include "ui/history/OrbitFields.h"

#include <cmath>
#include <limits>

#include "core/BeaconFormat.h"

namespace {

struct OrbitFieldDef {
    const char* caption;
    const char* unit;
};

// Rows follow OrbitField's order, since orbitDef indexes by the field's offset from
// FIRST_ORBIT_FIELD.
constexpr std::array<OrbitFieldDef, ORBIT_FIELD_COUNT> ORBIT_FIELDS{{
    {"Latitude", "\u00b0"},
    {"Longitude", "\u00b0"},
    {"Altitude", "km"},
    {"Sunlit", ""},
    {"Beta Angle", "\u00b0"},
    {"Elevation", "\u00b0"},
    {"Range", "km"},
}};

// Indexed by Sunlit's value: 0 gives ECLIPSE, 1 SUNLIT.
constexpr std::array<std::string_view, 2> SUNLIT_WORDS{"ECLIPSE", "SUNLIT"};

const OrbitFieldDef& orbitDef(int field)
{
    // Valid only for orbit fields; a telemetry number would index outside the table.
    return ORBIT_FIELDS[static_cast<std::size_t>(field - FIRST_ORBIT_FIELD)];
}

} // namespace

QString ChartedCaption(int field)
{
    return IsOrbitField(field) ? QString::fromUtf8(orbitDef(field).caption) : FieldCaption(field);
}

QString ChartedUnit(int field)
{
    return IsOrbitField(field) ? QString::fromUtf8(orbitDef(field).unit) : FieldUnit(field);
}

std::span<const std::string_view> ChartedWords(int field)
{
    if (field == OrbitFieldNumber(OrbitField::Sunlit))
        return SUNLIT_WORDS;
    if (IsOrbitField(field))
        return {};
    // Reached only for telemetry numbers, which index the beacon format's fields directly.
    return BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words;
}

double OrbitFieldValue(OrbitField field, const OrbitPoint& point)
{
    constexpr double NONE = std::numeric_limits<double>::quiet_NaN();
    switch (field) {
    case OrbitField::Latitude:
        return point.subSatellite.latitudeDeg;
    case OrbitField::Longitude:
        return point.subSatellite.longitudeDeg;
    case OrbitField::Altitude:
        return point.subSatellite.altitudeKm;
    case OrbitField::Sunlit:
        return point.sunlit ? 1 : 0;
    case OrbitField::BetaAngle:
        return point.betaAngleDeg;
    case OrbitField::Elevation:
        return point.look ? point.look->elevationDeg : NONE;
    case OrbitField::Range:
        return point.look ? point.look->rangeKm : NONE;
    }
    // Reached only for a value outside the enum's listed members.
    return NONE;
}

QString OrbitTipValues(std::span<const int> fields, const std::array<std::vector<double>, ORBIT_FIELD_COUNT>& values, std::size_t n)
{
    QString text;
    for (const int field : fields) {
        if (!IsOrbitField(field))
            continue;
        const std::vector<double>& series = values[static_cast<std::size_t>(field - FIRST_ORBIT_FIELD)];
        // A short series or a NaN, such as elevation with no station, adds no line.
        if (n >= series.size() || std::isnan(series[n]))
            continue;
        const std::span<const std::string_view> words = ChartedWords(field);
        // Word fields print their word, using the value as an index; others print one decimal, so
        // 412.37 km shows as "412.4".
        const QString value = words.empty() ? QString::number(series[n], 'f', 1)
                                            : QString::fromLatin1(words[static_cast<std::size_t>(series[n])].data(),
                                                                  static_cast<qsizetype>(words[static_cast<std::size_t>(series[n])].size()));
        const QString unit = ChartedUnit(field);
        text += QStringLiteral("\n%1: %2").arg(ChartedCaption(field), unit.isEmpty() ? value : value + u' ' + unit);
    }
    return text;
}
