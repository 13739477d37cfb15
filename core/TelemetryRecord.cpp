#include "core/TelemetryRecord.h"

#include "core/FieldTexts.h"
#include "core/time/TimeBase.h"

namespace {

constexpr int CALL_LENGTH = 6;

// Address characters are shifted left by one; an odd byte rounds half to even.
char16_t callSignCharacter(std::uint8_t byte)
{
    int code = byte >> 1;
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
    while (begin < end && chars[begin] == u' ')
        ++begin;
    while (end > begin && chars[end - 1] == u' ')
        --end;
    for (int i = begin; i < end; ++i)
        *out++ = chars[i];
    const int ssid = (record.Byte(first + CALL_LENGTH) & 0x1E) / 2;
    if (ssid > 0) {
        *out++ = u'-';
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
    return ReceptionTimeUtc(text);
}

int FieldRaw(int field, const TelemetryRecord& record)
{
    const FieldDef& def = BeaconFormat::FIELDS[static_cast<std::size_t>(field)];
    const std::uint8_t byte = record.Byte(def.byte);
    return def.bit < 0 ? byte : (byte >> def.bit) & 1;
}

double FieldValue(int field, const TelemetryRecord& record)
{
    return FieldNumber(BeaconFormat::FIELDS[static_cast<std::size_t>(field)].conversion, FieldRaw(field, record));
}

std::optional<QDateTime> ObcTime(const TelemetryRecord& record)
{
    quint32 seconds = 0;
    for (int i = 0; i < 4; ++i)
        seconds = (seconds << 8) | record.Byte(BeaconFormat::OBC_CLOCK_BYTE + i);
    return Epoch2000SecondsToDate(seconds);
}

QString AddressLabel(const TelemetryRecord& record)
{
    char16_t label[2 * (CALL_LENGTH + 3) + 2];
    char16_t* out = label;
    appendCallSign(record, BeaconFormat::SOURCE_BYTE, out);
    *out++ = u'-';
    *out++ = u'>';
    appendCallSign(record, BeaconFormat::DESTINATION_BYTE, out);
    return QString(reinterpret_cast<const QChar*>(label), out - label);
}
