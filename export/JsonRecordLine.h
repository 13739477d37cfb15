#pragma once

#include <array>
#include <memory>

#include <QByteArray>

#include "core/FieldTable.h"
#include "orbit/ReceptionOrbit.h"

class FieldTexts;
struct TelemetryRecord;

// One record as a JSON object: "time" (the reception time, as the table's first column),
// then every field under its caption as a JSON number with the digits of its table cell and
// a decimal point, whatever the user's decimal separator; last, where the orbit at its
// reception instant is known, "orbit": where the satellite was (latitude, longitude,
// altitude_km, sunlit, beta_deg) and, where the receiving station's place is known, how it
// saw it (elevation_deg, azimuth_deg, range_km, range_rate_km_s).
class JsonRecordLine {
public:
    JsonRecordLine(const FieldTexts& texts, std::shared_ptr<const OrbitContext> orbit = nullptr);

    // From the next object on.
    void SetOrbit(std::shared_ptr<const OrbitContext> orbit) { orbit_ = std::move(orbit); }
    // The object, without a line end.
    void Append(QByteArray& out, const TelemetryRecord& record) const;

private:
    void appendOrbit(QByteArray& out, const TelemetryRecord& record) const;

    std::shared_ptr<const OrbitContext> orbit_;
    // ',"<caption>":<number>' of every field for each value its byte or bit can take, made
    // once: a record's object is then a copy of 67 pieces.
    std::array<std::array<QByteArray, 256>, FIELD_COUNT> members_;
};
