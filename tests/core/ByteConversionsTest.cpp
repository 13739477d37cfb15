#include <gtest/gtest.h>

#include <vector>

#include "core/ByteConversions.h"
#include "core/UserNotifier.h"

namespace {

struct NumberCase {
    std::vector<std::uint8_t> bytes;
    int start;
    int end;
    bool topUnsigned;
    double expected;
};

class BytesToNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(BytesToNumberTest, ReadsLeastSignificantFirst)
{
    const NumberCase& c = GetParam();
    RecordedNotices notices;
    EXPECT_EQ(BytesToNumber({c.bytes, 1}, c.start, c.end, c.topUnsigned, notices), c.expected);
    EXPECT_TRUE(notices.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BytesToNumberTest,
                         ::testing::Values(NumberCase{{0x34, 0x12}, 1, 2, false, 4660},
                                           NumberCase{{0x00, 0x80}, 1, 2, false, -32768},
                                           NumberCase{{0x00, 0x80}, 1, 2, true, 32768},
                                           NumberCase{{0xFF}, 1, 1, false, 255},
                                           NumberCase{{0xFF}, 1, 1, true, 255},
                                           NumberCase{{1, 2, 3}, 2, 0, true, 0x0302},
                                           NumberCase{{1, 2, 3}, 0, 2, true, 0},
                                           NumberCase{{1, 2, 3}, 2, 5, true, 0}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(BytesToNumber, StartAfterEndTellsTheUserAndGivesMinusOne)
{
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
    for (const int start : {3, -1}) {
        RecordedNotices notices;
        EXPECT_EQ(BytesToNumber({bytes, 1}, start, 2, true, notices), -1);
        EXPECT_EQ(notices.messages(),
                  QStringList{QStringLiteral("Start record can not be greater then End record...!")});
    }
}

TEST(ByteToHex, GivesTwoUpperCaseDigits)
{
    EXPECT_EQ(ByteToHex(10), QStringLiteral("0A"));
    EXPECT_EQ(ByteToHex(255), QStringLiteral("FF"));
    EXPECT_EQ(ByteToHex(0), QStringLiteral("00"));
    EXPECT_EQ(ByteToHex(0xC0), QStringLiteral("C0"));
}

TEST(BytesToHex, JoinsTheDigitsOfEveryByte)
{
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xC0, 0xFF};
    EXPECT_EQ(BytesToHex(bytes), QStringLiteral("000AC0FF"));
    EXPECT_EQ(BytesToHex({}), QString());
}

TEST(HexPairToByte, ReadsEveryPairAsHexToLongDoes)
{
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
    const std::pair<const char16_t*, std::int32_t> cases[] = {
        {u"FF", 255}, {u"ff", 255}, {u"0xff", 255}, {u"&HFF", 255}, {u"&hff", 255}, {u"", 0},
        {u"ZZ", 0},   {u"5Z", 5},   {u"0", 0},      {u"0x", 0},     {u"7fffffff", 0x7FFFFFFF},
        {u"FFFFFFFF", -1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HexToLong(QStringView(text)), expected) << QString::fromUtf16(text).toStdString();
}

} // namespace
