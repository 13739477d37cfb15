/*
 * Reads values out of one record's frame: the reception instant, field raw values and numbers, the
 * on-board clock, and the AX.25 address label. Field numbers come from a per-field table built
 * once from FieldNumber. Call signs are decoded from address bytes that carry each character
 * shifted left by one bit.
 */
#include "core/TelemetryRecord.h"

#include <array>

#include "core/FieldTexts.h"
#include "core/time/TimeBase.h"

namespace {

constexpr int CALL_LENGTH = 6;

// Address characters are shifted left by one; an odd byte rounds half to even.
char16_t callSignCharacter(std::uint8_t byte)
{
    // Undoing the shift: 0x82 >> 1 = 0x41, the letter A.
    int code = byte >> 1;
    // An odd byte whose shifted code is odd is rounded up: 0x83 gives 0x41, which becomes 0x42.
    if ((byte & 1) && (code & 1))
        ++code;
    return static_cast<char16_t>(code);
}

// Appends the call sign at byte `first` (six characters and the SSID byte) to `out`.
void appendCallSign(const TelemetryRecord& record, int first, char16_t*& out)
{
    char16_t chars[CALL_LENGTH];
    for (int i = 0; i < CALL_LENGTH; ++i)
        chars[i] = callSignCharacter(record.Byte(first + i));
    int begin = 0;
    int end = CALL_LENGTH;
    // The padding spaces of a short call sign are trimmed at both ends.
    while (begin < end && chars[begin] == u' ')
        ++begin;
    while (end > begin && chars[end - 1] == u' ')
        --end;
    for (int i = begin; i < end; ++i)
        *out++ = chars[i];
    // The SSID sits in bits 1..4: a byte of 0x64 & 0x1E = 0x04, and 0x04 / 2 = 2, giving "-2".
    const int ssid = (record.Byte(first + CALL_LENGTH) & 0x1E) / 2;
    if (ssid > 0) {
        *out++ = u'-';
        // The SSID is at most 15, so a leading "1" and the units digit cover two digits: 12 is
        // written "-12".
        if (ssid >= 10)
            *out++ = u'1';
        *out++ = static_cast<char16_t>(u'0' + ssid % 10);
    }
}

} // namespace

std::optional<QDateTime> Reception::Utc() const
{
    if (utcMs)
        return QDateTime::fromMSecsSinceEpoch(*utcMs, Qt::UTC);
    // Without an instant from the source, the time is read from the reception text.
    return ReceptionTimeUtc(text);
}

std::optional<qint64> Reception::UtcMs() const
{
    return utcMs ? utcMs : ReceptionTimeMs(text);
}

int FieldRaw(int field, const TelemetryRecord& record)
{
    const FieldDef& def = BeaconFormat::FIELDS[static_cast<std::size_t>(field)];
    const std::uint8_t byte = record.Byte(def.byte);
    return def.bit < 0 ? byte : (byte >> def.bit) & 1;
}

double FieldValue(int field, const TelemetryRecord& record)
{
    // Every field's number for each of the 256 bytes it can start from, worked out once: the
    // archive asks for 67 of them per record.
    static const auto numbers = [] {
        std::array<std::array<double, 256>, FIELD_COUNT> table{};
        for (std::size_t f = 0; f < table.size(); ++f) {
            for (int raw = 0; raw < 256; ++raw)
                table[f][static_cast<std::size_t>(raw)] = FieldNumber(BeaconFormat::FIELDS[f].conversion, raw);
        }
        return table;
    }();
    // The table is indexed by the raw value, which for a flag is only 0 or 1.
    return numbers[static_cast<std::size_t>(field)][static_cast<std::size_t>(FieldRaw(field, record))];
}

quint32 ObcSeconds(const TelemetryRecord& record)
{
    quint32 seconds = 0;
    // The four bytes are read big-endian from OBC_CLOCK_BYTE on: bytes 00 00 01 00 give 256
    // seconds.
    for (int i = 0; i < 4; ++i)
        seconds = (seconds << 8) | record.Byte(BeaconFormat::OBC_CLOCK_BYTE + i);
    return seconds;
}

std::optional<QDateTime> ObcTime(const TelemetryRecord& record)
{
    return Epoch2000SecondsToDate(ObcSeconds(record));
}

QString AddressLabel(const TelemetryRecord& record)
{
    // Each call sign takes at most six characters plus "-15", written twice, plus the two
    // characters of "->".
    char16_t label[2 * (CALL_LENGTH + 3) + 2];
    char16_t* out = label;
    appendCallSign(record, BeaconFormat::SOURCE_BYTE, out);
    *out++ = u'-';
    *out++ = u'>';
    appendCallSign(record, BeaconFormat::DESTINATION_BYTE, out);
    return QString(reinterpret_cast<const QChar*>(label), out - label);
}
