/*
 * Reads hexadecimal text without general parsing. A 256-entry table gives each Latin-1 character's
 * digit value. HexToLong folds digits into 32 bits, and the pair functions turn one or two
 * characters into a byte through pairByte.
 */
#include "core/ByteConversions.h"

#include <array>

namespace {

// The value of every Latin-1 character as a hexadecimal digit, -1 for the others.
constexpr std::array<std::int8_t, 256> HEX_DIGITS = [] {
    std::array<std::int8_t, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[c] = c >= '0' && c <= '9' ? static_cast<std::int8_t>(c - '0')
                  : c >= 'a' && c <= 'f' ? static_cast<std::int8_t>(c - 'a' + 10)
                  : c >= 'A' && c <= 'F' ? static_cast<std::int8_t>(c - 'A' + 10)
                                         : std::int8_t{-1};
    }
    return values;
}();

// Two digit values (-1 for none) as one byte. A prefix "0x" or "&H" leaves no first digit,
// and "0x" reads as 0 either way.
constexpr std::uint8_t pairByte(int high, int low)
{
    // "7F" gives 127 and "A" alone gives 10, while "x5" gives 0, because a missing first digit
    // decides the result.
    return static_cast<std::uint8_t>(high < 0 ? 0 : low < 0 ? high : high * 16 + low);
}

int hexDigitValue(QChar c)
{
    // Characters above Latin-1 count as no digit.
    return c.unicode() < HEX_DIGITS.size() ? HEX_DIGITS[c.unicode()] : -1;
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
        // Each digit shifts in 4 bits, so past eight digits the oldest fall off: "1FFFFFFFF" and
        // "FFFFFFFF" both give -1.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

std::uint8_t HexPairToByte(QByteArrayView pair)
{
    const auto digit = [&pair](qsizetype i) { return i < pair.size() ? HEX_DIGITS[static_cast<std::uint8_t>(pair[i])] : -1; };
    return pairByte(digit(0), digit(1));
}

void HexPairsToBytes(QByteArrayView hex, std::span<std::uint8_t> out)
{
    const qsizetype whole = hex.size() / 2;
    for (qsizetype k = 0; k < whole; ++k)
        out[k] = pairByte(HEX_DIGITS[static_cast<std::uint8_t>(hex[2 * k])], HEX_DIGITS[static_cast<std::uint8_t>(hex[2 * k + 1])]);
    // "ABC" fills `out` with 0xAB and then 0x0C, so `out` needs (hex.size() + 1) / 2 bytes.
    if (hex.size() % 2 != 0)
        out[whole] = HexPairToByte(hex.last(1));
}
