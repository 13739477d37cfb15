/*
 * Checks HexToLong, which reads hex text with an optional 0x or &H prefix up to the first
 * non-digit. Also checks that HexPairToByte equals the low byte of HexToLong for every input of up
 * to two characters.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/ByteConversions.h"

namespace {

TEST(HexPairToByte, ReadsEveryPairAsHexToLongDoes)
{
    // The set mixes digits, both letter cases, prefix letters and non-hex characters, one of them
    // non-ASCII, so the pairs include prefixes, partial digits and invalid text; the empty string
    // is tested too.
    const QString characters = QStringLiteral("0123456789abcdefABCDEFxXhH&Zg -\u00e9");
    QStringList pairs{QString()};
    for (const QChar first : characters) {
        pairs << QString(first);
        for (const QChar second : characters)
            pairs << QString(first) + second;
    }
    for (const QString& pair : pairs)
        EXPECT_EQ(HexPairToByte(pair.toLatin1()), static_cast<std::uint8_t>(HexToLong(pair))) << pair.toStdString();
}

TEST(HexToLong, ReadsPrefixesAndStopsAtTheFirstNonDigit)
{
    // FFFFFFFF wraps to -1 in the 32-bit result, and 0x with no digits gives 0.
    const std::pair<const char16_t*, std::int32_t> cases[] = {
        {u"FF", 255}, {u"ff", 255}, {u"0xff", 255}, {u"&HFF", 255}, {u"&hff", 255}, {u"", 0},
        {u"ZZ", 0},   {u"5Z", 5},   {u"0", 0},      {u"0x", 0},     {u"7fffffff", 0x7FFFFFFF},
        {u"FFFFFFFF", -1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HexToLong(QStringView(text)), expected) << QString::fromUtf16(text).toStdString();
}

} // namespace
