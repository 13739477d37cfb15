/*
 * Formats records as JSON objects from a table built once: for each field and each raw value, the
 * full ',"caption":number' member text. Append looks up the members a record selects, measures
 * them, and copies them into the output after a single resize. When an orbit is set, Append adds
 * an orbit member from the shared OrbitContext before closing the object.
 */
#include "export/JsonRecordLine.h"

#include <algorithm>

#include "core/FieldTexts.h"
#include "core/JsonText.h"
#include "core/TelemetryRecord.h"

namespace {

// ',"<caption>":' for every field, escaped once.
const std::array<QByteArray, FIELD_COUNT>& fieldKeys()
{
    static const std::array<QByteArray, FIELD_COUNT> keys = [] {
        std::array<QByteArray, FIELD_COUNT> made;
        for (int k = 0; k < FIELD_COUNT; ++k) {
            made[k] = ",";
            AppendJsonString(made[k], FieldCaption(k));
            made[k] += ':';
        }
        return made;
    }();
    return keys;
}

} // namespace

// Sweeps each field's frame byte (field.byte counts from 1) through all 256 values in a scratch
// record. For each raw value FieldRaw yields, the member text from the first byte that yields it
// is stored. raw must stay within 0..255 because it indexes the 256-entry row.
JsonRecordLine::JsonRecordLine(const FieldTexts& texts, std::shared_ptr<const OrbitContext> orbit) : orbit_(std::move(orbit))
{
    const auto& keys = fieldKeys();
    TelemetryRecord record;
    for (int k = 0; k < FIELD_COUNT; ++k) {
        const FieldDef& field = BeaconFormat::FIELDS[static_cast<std::size_t>(k)];
        for (int b = 0; b < 256; ++b) {
            record.frame[static_cast<std::size_t>(field.byte - 1)] = static_cast<std::uint8_t>(b);
            const int raw = FieldRaw(k, record);
            // Several byte values give the same raw value for a bit field, so the first one wins
            // and later duplicates are skipped.
            if (members_[k][raw].isEmpty())
                members_[k][raw] = keys[k] + texts.JsonNumber(k, record).toByteArray();
        }
    }
}

// Measured first and then copied into place: growing the buffer piece by piece would cost
// more than the copying.
void JsonRecordLine::Append(QByteArray& out, const TelemetryRecord& record) const
{
    out += "{\"time\":";
    AppendJsonString(out, record.reception.text);
    std::array<const QByteArray*, FIELD_COUNT> members;
    // Length starts at 1 to reserve the closing brace.
    qsizetype length = 1;
    for (int k = 0; k < FIELD_COUNT; ++k)
        length += (members[k] = &members_[k][FieldRaw(k, record)])->size();
    const qsizetype start = out.size();
    out.resize(start + length);
    char* next = out.data() + start;
    for (const QByteArray* member : members)
        next = std::copy_n(member->constData(), member->size(), next);
    if (orbit_ && orbit_->orbit) {
        // With an orbit, the reserved, still unwritten brace byte is chopped. The orbit member is
        // appended and the object closed. If appendOrbit writes nothing, the object still ends
        // with '}'.
        out.chop(1);
        appendOrbit(out, record);
        out += '}';
        return;
    }
    *next = '}';
}

// Decimals to about a metre, a hundredth of a degree and a metre a second.
void JsonRecordLine::appendOrbit(QByteArray& out, const TelemetryRecord& record) const
{
    const std::optional<qint64> utcMs = record.reception.UtcMs();
    // An unreadable reception time gives no instant and so no orbit member.
    if (!utcMs)
        return;
    // The station name becomes the observer, or none when the record has no station.
    const std::optional<std::string> observer =
        record.reception.station ? std::optional(record.reception.station->toStdString()) : std::nullopt;
    const std::optional<OrbitPoint> point = orbit_->At(static_cast<double>(*utcMs), observer);
    if (!point)
        return;
    const auto number = [&out](const char* key, double value, int decimals) {
        out += key;
        out += QByteArray::number(value, 'f', decimals);
    };
    number(",\"orbit\":{\"latitude\":", point->subSatellite.latitudeDeg, 5);
    number(",\"longitude\":", point->subSatellite.longitudeDeg, 5);
    number(",\"altitude_km\":", point->subSatellite.altitudeKm, 3);
    out += point->sunlit ? ",\"sunlit\":true" : ",\"sunlit\":false";
    number(",\"beta_deg\":", point->betaAngleDeg, 2);
    // Look angles, range and range rate appear only when the orbit point has a look from the
    // station.
    if (point->look) {
        number(",\"elevation_deg\":", point->look->elevationDeg, 2);
        number(",\"azimuth_deg\":", point->look->azimuthDeg, 2);
        number(",\"range_km\":", point->look->rangeKm, 3);
        number(",\"range_rate_km_s\":", point->look->rangeRateKmS, 4);
    }
    out += '}';
}
