#include "core/ByteConversions.h"

#include "core/UserNotifier.h"

double BytesToNumber(const BoundedBytes& array, int start, int end, bool topByteUnsigned,
                     UserNotifier& notifier)
{
    if (end <= 0)
        end = array.upperBound();
    if (start > end || start < 0) {
        notifier.ShowInformation(kStartAfterEndMessage);
        return -1;
    }
    if (start < array.lowerBound || end > array.upperBound())
        return 0;

    const auto at = [&](int position) { return array.bytes[position - array.lowerBound]; };
    double value = at(start);
    double weight = 1;
    for (int position = start + 1; position <= end; ++position) {
        weight *= 256;
        const int byte = at(position);
        if (position == end && byte > 127 && !topByteUnsigned)
            value += (byte - 256) * weight;
        else
            value += byte * weight;
    }
    return value;
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

QString ByteToHex(std::uint8_t value)
{
    const char text[2] = {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
    return QString::fromLatin1(text, 2);
}

QString BytesToHex(std::span<const std::uint8_t> bytes)
{
    QString text(static_cast<qsizetype>(2 * bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const std::uint8_t value : bytes) {
        *out++ = QLatin1Char(kHexDigits[value >> 4]);
        *out++ = QLatin1Char(kHexDigits[value & 0x0F]);
    }
    return text;
}

namespace {

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t HexToLong(QStringView text)
{
    if (text.size() >= 2 && (text.front() == u'0' || text.front() == u'&')) {
        const QStringView prefix = text.first(2);
        if (prefix.compare(u"0X", Qt::CaseInsensitive) == 0
            || prefix.compare(u"&H", Qt::CaseInsensitive) == 0)
            text = text.sliced(2);
    }
    std::uint32_t value = 0;
    for (const QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

std::uint8_t HexPairToByte(QByteArrayView pair)
{
    // A prefix "0x" or "&H" leaves no digits, and "0x" reads as 0 either way.
    const int high = pair.isEmpty() ? -1 : hexDigitValue(QLatin1Char(pair[0]));
    if (high < 0)
        return 0;
    const int low = pair.size() < 2 ? -1 : hexDigitValue(QLatin1Char(pair[1]));
    return static_cast<std::uint8_t>(low < 0 ? high : high * 16 + low);
}
