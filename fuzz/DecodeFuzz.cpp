#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include <QByteArrayView>
#include <QString>

#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "core/UserNotifier.h"
#include "fuzz/FuzzTelemetry.h"

namespace {

std::int32_t int32At(const std::uint8_t* bytes)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Bytes 0..9 choose the lower bound, the top-byte flag, the start and the end; the rest
// is the array.
void bytesToNumber(std::span<const std::uint8_t> input)
{
    constexpr std::size_t kHeader = 10;
    if (input.size() < kHeader)
        return;
    const BoundedBytes array{input.subspan(kHeader), static_cast<std::int8_t>(input[0])};
    RecordedNotices notices;
    BytesToNumber(array, int32At(&input[2]), int32At(&input[6]), input[1] & 1, notices);
}

} // namespace

// Any bytes as hexadecimal text, as a frame (its first 256 bytes) and as a byte array.
// Every frame decodes to 67 non-empty value texts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLatin1(QByteArrayView(data, static_cast<qsizetype>(size)));
    HexToLong(text);

    Telemetry& telemetry = FreshTelemetry();
    const std::size_t stored = std::min<std::size_t>(size, FrameBuffer::Size);
    for (std::size_t i = 0; i < stored; ++i)
        telemetry.FrameBytes.Store(static_cast<int>(i), data[i]);
    DecodeBeacon(telemetry);
    for (const QStringView value : telemetry.Store.Record(1).Values) {
        if (value.isEmpty())
            __builtin_trap();
    }

    bytesToNumber({data, size});
    return 0;
}
