/*
 * Decodes a beacon frame into a telemetry record. DecodeBeacon first shows the frame's AX.25
 * addresses to the listener, then appends a record and reports the new count. It then fills the
 * record's receive time, its on-board clock time and one text per field of the field table.
 */
#include "core/BeaconDecoder.h"

#include "core/Telemetry.h"
#include "core/time/TimeBase.h"

namespace {

constexpr int DESTINATION = 1;
constexpr int SOURCE = 8;
constexpr int CALL_LENGTH = 6;
constexpr int OBC_CLOCK = 30;

// Address characters are shifted left by one; an odd byte rounds half to even.
char16_t callSignCharacter(std::uint8_t byte)
{
    // Byte 0x83 gives 65.5, rounded to 66 ('B'); 0x81 gives 64.5, kept at 64.
    int code = byte >> 1;
    if ((byte & 1) && (code & 1))
        ++code;
    return static_cast<char16_t>(code);
}

// Appends the call sign at `first` (six characters and the SSID byte) to `out`.
void appendCallSign(const FrameBuffer& frame, int first, char16_t*& out)
{
    char16_t chars[CALL_LENGTH];
    for (int i = 0; i < CALL_LENGTH; ++i)
        chars[i] = callSignCharacter(frame.GetByte(first + i));
    int begin = 0;
    int end = CALL_LENGTH;
    while (begin < end && chars[begin] == u' ')
        ++begin;
    while (end > begin && chars[end - 1] == u' ')
        --end;
    for (int i = begin; i < end; ++i)
        *out++ = chars[i];
    // Bits 1..4 of the seventh byte hold the SSID, 0..15: 0x6A gives 5, written "-5", and 0x78
    // gives 12, written "-12"; an SSID of 0 adds nothing.
    const int ssid = (frame.GetByte(first + CALL_LENGTH) & 0x1E) / 2;
    if (ssid > 0) {
        *out++ = u'-';
        if (ssid >= 10)
            *out++ = u'1';
        *out++ = static_cast<char16_t>(u'0' + ssid % 10);
    }
}

} // namespace

QString AddressLabel(const FrameBuffer& frame)
{
    // Room for the longest label: two six-character calls with "-15" (9 characters each) and "->",
    // 20 in all.
    char16_t label[2 * (CALL_LENGTH + 3) + 2];
    char16_t* out = label;
    appendCallSign(frame, SOURCE, out);
    *out++ = u'-';
    *out++ = u'>';
    appendCallSign(frame, DESTINATION, out);
    return QString(reinterpret_cast<const QChar*>(label), out - label);
}

void DecodeBeacon(Telemetry& telemetry, BeaconListener* listener)
{
    const FrameBuffer& frame = telemetry.FrameBytes;
    if (listener)
        listener->ShowFrameAddress(AddressLabel(frame));

    const int n = telemetry.Store.AppendRecord();
    if (listener)
        listener->RecordCountChanged(n);

    TlmRecord& record = telemetry.Store.Record(n);
    record.RxTime = telemetry.RxTimeText;
    const auto obcTime = Epoch2000SecondsToDate(frame.ReadU32BE(OBC_CLOCK));
    // A clock value that gives no date leaves the OBC time empty.
    record.ObcTime = obcTime ? telemetry.Locale.GeneralDateText(*obcTime) : QString();

    for (int k = 0; k < FIELD_COUNT; ++k) {
        const FieldDef& field = FieldTable[k];
        // A negative bit takes the whole byte; otherwise only that bit, 0 or 1, is converted.
        const int b = field.bit < 0 ? frame.GetByte(field.byteIndex)
                                    : frame.GetBit(field.byteIndex, field.bit);
        record.Values[k] = telemetry.Texts.Text(field.conversion, b);
    }
}
