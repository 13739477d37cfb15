#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <QString>

constexpr int FIELD_COUNT = 67;

// How a frame byte b becomes the value text of a field.
enum class Conversion {
    Byte,            // b, decimal digits
    BatteryVolts,    // (b + 60) / 20
    BatteryCurrent,  // 1000 * (b - 127) / 127, the product formed as an integer
    BusCurrent,      // b * 25, an integer
    OffsetTemp,      // (b - 60) / 4
    AntennaTemp,     // b * -1.2 + 195.2
    BoardTemp,       // b * 0.25 - 15
    Flag,            // one bit: "0" or "1"
};
constexpr int CONVERSION_COUNT = static_cast<int>(Conversion::Flag) + 1;

struct FieldDef {
    std::string_view caption;
    std::string_view unit;   // empty for fields without a unit
    int byte;                // the frame byte, numbered from 1
    int bit;                 // bit number for flags, -1 otherwise
    Conversion conversion;
    // The words shown for the values 0, 1, 2 ...; none for a measurement, which shows
    // its number.
    std::span<const std::string_view> words;
    // The field charted together with this one, -1 for none; the lower number is the
    // first series of the pair.
    int pairedWith = -1;
};

QString FieldCaption(int field);
QString FieldUnit(int field);

// The fixed pair of related fields a field belongs to (first series, second series).
std::optional<std::pair<int, int>> PairChartFields(int field);
