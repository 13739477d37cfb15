#pragma once

#include <array>
#include <cstdint>

#include <QDateTime>

#include "core/FieldTable.h"

// The VORNAK beacon, as its datasheet gives it: a 58-byte AX.25 UI frame whose bytes are
// numbered 1..58. Bytes 1..14 are the destination and source addresses, 30..33 the on-board
// clock (seconds since 2000-01-01 00:00:00 UTC, big-endian), and 36..54 the telemetry laid
// out by the field table. Everything that needs the frame's length, the clock or a field
// asks here.
struct BeaconFormat {
    static constexpr int FRAME_LENGTH = 58;
    static constexpr int DESTINATION_BYTE = 1;
    static constexpr int SOURCE_BYTE = 8;
    static constexpr int OBC_CLOCK_BYTE = 30;
    static const QDateTime OBC_EPOCH;
    static const std::array<FieldDef, FIELD_COUNT> FIELDS;
};

// A beacon frame's bytes; byte number n is frame[n - 1].
using BeaconFrame = std::array<std::uint8_t, BeaconFormat::FRAME_LENGTH>;
