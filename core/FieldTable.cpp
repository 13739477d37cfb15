/*
 * Builds the constant table of the beacon's telemetry fields and the lookups on it. Each FieldDef
 * names its frame byte and, for a flag, its bit; it also holds a conversion, the words shown for
 * small values, and an optional partner field for pair charts. The constexpr helpers value, flag
 * and chartedWith fill each entry so that one entry stays on one line, and wordsOf picks the word
 * list from the display class. FieldCaption and FieldUnit go through at(), which throws
 * std::out_of_range for a bad field number; PairChartFields returns none instead.
 */
#include "core/BeaconFormat.h"

#include <algorithm>

namespace {

using enum Conversion;

// How the record view shows a field's value text: a mode, switch or error flag as a word.
enum class DisplayClass { Mode, Measurement, Switch, ErrorFlag };
using enum DisplayClass;

// Indexed by the field's number, so an Operation Mode byte of 2 shows NOMINAL, and a byte of 4 or
// more has no word at all.
constexpr std::string_view MODE_WORDS[] = {"SAFE", "INIT", "NOMINAL", "RECOVERY"};
constexpr std::string_view SWITCH_WORDS[] = {"OFF", "ON"};
constexpr std::string_view ERROR_WORDS[] = {"NO", "ERROR"};

constexpr std::span<const std::string_view> wordsOf(DisplayClass display)
{
    switch (display) {
    case Mode: return MODE_WORDS;
    case Switch: return SWITCH_WORDS;
    case ErrorFlag: return ERROR_WORDS;
    case Measurement: break;
    }
    // A measurement gets an empty span, which FieldTexts::Display takes as "show the number with
    // two decimals".
    return {};
}

constexpr FieldDef value(std::string_view caption, std::string_view unit, int byte,
                         Conversion conversion, DisplayClass display = Measurement)
{
    // A bit of -1 marks a whole-byte field, so FieldRaw takes the byte itself rather than one bit
    // of it.
    return {caption, unit, byte, -1, conversion, wordsOf(display)};
}

constexpr FieldDef flag(std::string_view caption, int byte, int bit, DisplayClass display = Switch)
{
    // A flag has no unit and reads one bit; the default Switch display shows OFF for 0 and ON for
    // 1.
    return {caption, {}, byte, bit, Flag, wordsOf(display)};
}

// A field charted together with `other` when selected with Shift or the right button.
constexpr FieldDef chartedWith(FieldDef field, int other)
{
    // pairedWith is an index into FIELDS, and the two entries of a pair point at each other: index
    // 3 names 4, index 4 names 3, and 5 and 22 name each other.
    field.pairedWith = other;
    return field;
}

// The satellite status flags share byte 52 with the payload power and ADCS flags:
// bits 6..0 carry both groups.
constexpr int STATUS_BYTE = 52;

} // namespace

// The on-board clock counts seconds from this instant, midnight UTC at the start of 2000.
const QDateTime BeaconFormat::OBC_EPOCH(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

// The beacon's telemetry bytes 36..54, field by field.
const std::array<FieldDef, FIELD_COUNT> BeaconFormat::FIELDS = {{
    value("Operation Mode", "", 36, Byte, Mode),
    value("Battery Volt", "V", 37, BatteryVolts),
    value("Battery Curr", "mA", 38, BatteryCurrent),
    chartedWith(value("5V Bus Curr 4-6", "mA", 39, BusCurrent), 4),
    chartedWith(value("5V Bus Curr 1-3", "mA", 40, BusCurrent), 3),
    chartedWith(value("EPS Temp", "C", 41, OffsetTemp), 22),
    value("Battery Temp", "C", 42, OffsetTemp),
    flag("EPS RCB", 43, 5),
    flag("EPS LoRa", 43, 4),
    flag("EPS MB", 43, 3),
    flag("EPS ADCS", 43, 2),
    flag("EPS GPSR", 43, 1),
    flag("EPS DB", 43, 0),
    chartedWith(value("COMM Temp", "C", 44, OffsetTemp), 23),
    chartedWith(value("Ant 1 Temp", "C", 45, AntennaTemp), 15),
    chartedWith(value("Ant 2 Temp", "C", 46, AntennaTemp), 14),
    flag("MB Switch 3", 47, 5),
    flag("MB Switch 2", 47, 4),
    flag("MB Switch 1", 47, 3),
    flag("MB ADC Switch 2", 47, 2),
    flag("MB ADC Switch 1", 47, 1),
    flag("MB Relay", 47, 0),
    chartedWith(value("MB Temp", "C", 48, BoardTemp), 5),
    chartedWith(value("OBC Temp", "C", 49, BoardTemp), 13),
    flag("OBC LoRa Power", 50, 6),
    flag("OBC ADCS Power", 50, 5),
    flag("OBC GPSR Power", 50, 4),
    flag("OBC DB Power", 50, 3),
    flag("OBC Time Sync", 50, 2),
    flag("OBC Init", 50, 1),
    flag("Reboot Check", 51, 7),
    flag("COMM Check", 51, 6),
    flag("Current Check", 51, 5),
    flag("Temp Check", 51, 4),
    flag("Battery Check", 51, 3),
    flag("Schedule Script", 51, 2),
    flag("Schedule Command", 51, 1),
    flag("OBC Telecom", 51, 0),
    flag("CAM Power", 52, 6),
    flag("ADCS Calibration", 52, 5),
    flag("ADCS Data", 52, 4),
    flag("ADCS Orbit", 52, 3),
    flag("ADCS DMA", 52, 2),
    flag("Status HK", 52, 1),
    flag("Status Beacon", 52, 0),
    flag("Status Digipeater", STATUS_BYTE, 7),
    flag("Status LoRa", STATUS_BYTE, 6),
    flag("RCB Doppler", STATUS_BYTE, 5),
    flag("RCB PPS", STATUS_BYTE, 4),
    flag("RCB Counter", STATUS_BYTE, 3),
    flag("RCB RTC", STATUS_BYTE, 2),
    flag("Image Capture", STATUS_BYTE, 1),
    flag("Status GPSR", STATUS_BYTE, 0),
    flag("Digipeater Ch 8", 53, 7),
    flag("Digipeater Ch 7", 53, 6),
    flag("Digipeater Ch 6", 53, 5),
    flag("Digipeater Ch 5", 53, 4),
    flag("Digipeater Ch 4", 53, 3),
    flag("Digipeater Ch 3", 53, 2),
    flag("Digipeater Ch 2", 53, 1),
    flag("Digipeater Ch 1", 53, 0),
    flag("Error OBC", 54, 5, ErrorFlag),
    flag("Error MB", 54, 4, ErrorFlag),
    flag("Error Ant 2", 54, 3, ErrorFlag),
    flag("Error Ant 1", 54, 2, ErrorFlag),
    flag("Error COMMS", 54, 1, ErrorFlag),
    flag("Error APS", 54, 0, ErrorFlag),
}};

namespace {

QString latin1(std::string_view text)
{
    // The size is passed explicitly because a string_view need not end in a null character.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString FieldCaption(int field)
{
    // at() throws std::out_of_range for a field outside 0..FIELD_COUNT-1.
    return latin1(BeaconFormat::FIELDS.at(field).caption);
}

QString FieldUnit(int field)
{
    return latin1(BeaconFormat::FIELDS.at(field).unit);
}

std::optional<std::pair<int, int>> PairChartFields(int field)
{
    // A field out of range, or one without a partner, gives none rather than throwing.
    if (field < 0 || field >= FIELD_COUNT || BeaconFormat::FIELDS[field].pairedWith < 0)
        return std::nullopt;
    const int other = BeaconFormat::FIELDS[field].pairedWith;
    // The pair is ordered by index, so asking for 22 or for 5 gives the same (5, 22).
    return std::pair(std::min(field, other), std::max(field, other));
}
