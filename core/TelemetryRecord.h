#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/BeaconFormat.h"

// When a frame was received: the time text as the source gave it (shown and written as it
// is) and, where the source knows it, the instant.
struct Reception {
    Reception() = default;
    explicit Reception(QString text, std::optional<qint64> utcMs = std::nullopt) : text(std::move(text)), utcMs(utcMs) {}

    QString text;
    std::optional<qint64> utcMs;  // milliseconds since 1970-01-01 00:00:00 UTC
    // Who received it, where the source names another station than this one (a SatNOGS DB
    // observer, which may be unnamed); none: this station.
    std::optional<QString> station;

    // The instant: the one the source gave, or else read from a text such as
    // "2022-01-26 19:39:39.123 UTC"; none when neither tells it.
    std::optional<QDateTime> Utc() const;
    std::optional<qint64> UtcMs() const;
};

// One decoded beacon: its frame and its reception. Every value is the frame's: a field's
// number and its texts are looked up in the field table when asked for.
struct TelemetryRecord {
    BeaconFrame frame{};
    Reception reception;
    // A frame from a live stream as it came: the KISS frame between its FENDs, FENDs, command
    // byte and escapes kept; empty for frames read from files.
    QByteArray asReceived;

    std::uint8_t Byte(int number) const { return frame[static_cast<std::size_t>(number - 1)]; }
};

// What a field's conversion starts from: its byte, or for a flag its bit.
int FieldRaw(int field, const TelemetryRecord& record);
// The field's number, as its value text reads.
double FieldValue(int field, const TelemetryRecord& record);
// The on-board clock's count: seconds since its epoch.
quint32 ObcSeconds(const TelemetryRecord& record);
// The on-board clock; none for a count the date text cannot show.
std::optional<QDateTime> ObcTime(const TelemetryRecord& record);
// "SOURCE-SSID->DEST-SSID" from the AX.25 address bytes.
QString AddressLabel(const TelemetryRecord& record);
