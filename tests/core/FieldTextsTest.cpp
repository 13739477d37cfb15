/*
 * Tests FieldTexts and the TelemetryRecord helpers, which work from a record built by recordOf
 * rather than from a decoded Telemetry. Text gives a field's value in the user's locale,
 * JsonNumber gives the same number with a point, FieldValue gives the number itself, and Display
 * gives the shortened form shown in the window. The byte cases also cover the on-board clock, the
 * address label and the reception time, and FieldTable's chart pairs, captions and units are
 * checked here too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/FieldTexts.h"
#include "core/TelemetryRecord.h"
#include "support/Beacons.h"

namespace {

// Builds a record from the beacon and returns one field's text in the chosen locale.
QString valueText(const Beacon& beacon, int field, const LocaleText& locale = pointLocale())
{
    return FieldTexts(locale).Text(field, recordOf(beacon)).toString();
}

struct ValueCase {
    int byte;
    std::uint8_t value;
    int field;
    const char* text;
};

class ValueTextTest : public ::testing::TestWithParam<ValueCase> {};

// The text follows the beacon's arithmetic, and the number is what the text says.
TEST_P(ValueTextTest, FollowsTheBeaconArithmetic)
{
    const ValueCase& c = GetParam();
    const Beacon beacon = makeBeacon({{c.byte, c.value}});
    EXPECT_EQ(valueText(beacon, c.field), QString::fromLatin1(c.text));
    EXPECT_EQ(FieldValue(c.field, recordOf(beacon)), QByteArray(c.text).toDouble());
    // Under the point locale, the JsonNumber bytes equal the Text output.
    EXPECT_EQ(FieldTexts(pointLocale()).JsonNumber(c.field, recordOf(beacon)), QByteArray(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ValueTextTest,
    ::testing::Values(ValueCase{36, 200, 0, "200"}, ValueCase{37, 100, 1, "8"},
                      ValueCase{37, 101, 1, "8.05"}, ValueCase{38, 127, 2, "0"},
                      ValueCase{38, 128, 2, "7.8740157480315"}, ValueCase{38, 0, 2, "-1000"},
                      ValueCase{38, 255, 2, "1007.87401574803"}, ValueCase{39, 255, 3, "6375"},
                      ValueCase{40, 4, 4, "100"}, ValueCase{41, 150, 5, "22.5"},
                      ValueCase{42, 0, 6, "-15"}, ValueCase{44, 61, 13, "0.25"},
                      ValueCase{45, 100, 14, "75.2"}, ValueCase{45, 163, 14, "-0.400000000000006"},
                      ValueCase{46, 0, 15, "195.2"}, ValueCase{48, 161, 22, "25.25"},
                      ValueCase{49, 0, 23, "-15"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) {
        return "field" + std::to_string(info.param.field) + "_byte" + std::to_string(info.param.value);
    });

// The table and the window write the user's decimal separator; JSON always a point.
TEST(FieldTexts, NumbersUseTheUsersDecimalSeparatorButJsonAPoint)
{
    // Display keeps the comma too, rounded to two decimals.
    const FieldTexts comma(commaLocale());
    const TelemetryRecord record = recordOf(makeBeacon({{37, 101}, {45, 163}}));
    EXPECT_EQ(comma.Text(1, record), QStringLiteral("8,05"));
    EXPECT_EQ(comma.Text(14, record), QStringLiteral("-0,400000000000006"));
    EXPECT_EQ(comma.JsonNumber(14, record), QByteArray("-0.400000000000006"));
    EXPECT_EQ(comma.Display(1, record), QStringLiteral("8,05"));
}

TEST(FieldTexts, FlagGroupsTakeTheirBitsInTableOrder)
{
    // Each case sets one byte and joins the texts of its group's fields in table order; byte 52
    // feeds two groups.
    const struct {
        int byte;
        std::uint8_t value;
        std::vector<int> fields;
        const char* bits;
    } cases[] = {
        {43, 0x21, {7, 8, 9, 10, 11, 12}, "100001"},
        {47, 0x04, {16, 17, 18, 19, 20, 21}, "000100"},
        {50, 0x81, {24, 25, 26, 27, 28, 29}, "000000"},
        {51, 0x81, {30, 31, 32, 33, 34, 35, 36, 37}, "10000001"},
        {52, 0x45, {38, 39, 40, 41, 42, 43, 44}, "1000101"},
        {52, 0xC5, {45, 46, 47, 48, 49, 50, 51, 52}, "11000101"},
        {53, 0x80, {53, 54, 55, 56, 57, 58, 59, 60}, "10000000"},
        {54, 0xE1, {61, 62, 63, 64, 65, 66}, "100001"},
    };
    for (const auto& c : cases) {
        QString bits;
        for (const int field : c.fields)
            bits += valueText(makeBeacon({{c.byte, c.value}}), field);
        EXPECT_EQ(bits, QString::fromLatin1(c.bits)) << "byte " << c.byte;
    }
}

TEST(FieldTexts, MeasurementsShowTwoDecimalsAndOtherFieldsTheirWords)
{
    const struct {
        int byte;
        std::uint8_t value;
        int field;
        std::optional<QString> shown;
    } cases[] = {
        {37, 101, 1, QStringLiteral("8.05")},
        {38, 128, 2, QStringLiteral("7.87")},
        {45, 163, 14, QStringLiteral("-0.40")},
        {36, 2, 0, QStringLiteral("NOMINAL")},
        {36, 3, 0, QStringLiteral("RECOVERY")},
        {36, 7, 0, std::nullopt},
        {43, 0x20, 7, QStringLiteral("ON")},
        {53, 0x00, 60, QStringLiteral("OFF")},
        {54, 0x20, 61, QStringLiteral("ERROR")},
        {54, 0x00, 66, QStringLiteral("NO")},
    };
    // Display returns nullopt when a code has no word, as with operation mode 7.
    const FieldTexts texts(pointLocale());
    for (const auto& c : cases)
        EXPECT_EQ(texts.Display(c.field, recordOf(makeBeacon({{c.byte, c.value}}))), c.shown) << c.field;
    // Byte 37 at 0 gives field 1 a value shown as 3,00 in the comma locale.
    EXPECT_EQ(FieldTexts(commaLocale()).Display(1, recordOf(makeBeacon({{37, 0}}))), QStringLiteral("3,00"));
}

TEST(FieldTexts, EveryByteValueGivesEveryFieldAText)
{
    const FieldTexts texts(pointLocale());
    for (int b = 0; b < 256; ++b) {
        // Every byte of the beacon gets the same value, with none of makeBeacon's defaults.
        Beacon beacon;
        beacon.fill(static_cast<std::uint8_t>(b));
        for (int k = 0; k < FIELD_COUNT; ++k)
            ASSERT_FALSE(texts.Text(k, recordOf(beacon)).isEmpty()) << "byte " << b << " field " << k;
    }
}

TEST(TelemetryRecord, ObcTimeIsTheOnBoardClockAsGeneralDateText)
{
    // The record alone is enough to form the clock text in either locale.
    const TelemetryRecord record = recordOf(makeBeacon({{30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10}}));
    EXPECT_EQ(ObcTimeText(record, pointLocale()), QStringLiteral("2022-07-08 19:03:44"));
    EXPECT_EQ(ObcTimeText(record, commaLocale()), QStringLiteral("08.07.2022 19:03:44"));
}

TEST(TelemetryRecord, AddressLabelNamesSourceThenDestination)
{
    const std::pair<std::uint8_t, const char*> destinationSsids[] = {
        {0x60, "VORNAK-1->CQ"}, {0x62, "VORNAK-1->CQ-1"}, {0x7F, "VORNAK-1->CQ-15"},
        {0xE1, "VORNAK-1->CQ"}};
    // The destination SSID byte decides the suffix; 0x60 and 0xE1 both give none.
    for (const auto& [ssid, label] : destinationSsids)
        EXPECT_EQ(AddressLabel(recordOf(makeBeacon({{7, ssid}}))), QString::fromLatin1(label));
}

TEST(TelemetryRecord, OddAddressBytesRoundHalfToEven)
{
    Beacon beacon = makeBeacon();
    setCall(beacon, 8, "", 0x60);
    beacon[7] = 0x83;  // 65.5 -> 66 'B'
    beacon[8] = 0x85;  // 66.5 -> 66 'B'
    beacon[9] = 0x86;  // 67 'C'
    EXPECT_EQ(AddressLabel(recordOf(beacon)), QStringLiteral("BBC->CQ"));
}

TEST(TelemetryRecord, TheReceptionInstantIsTheOneGivenOrReadFromTheText)
{
    // The expected instant has milliseconds and is in UTC.
    const QDateTime instant(QDate(2022, 1, 26), QTime(19, 39, 39, 123), Qt::UTC);
    // When milliseconds since the epoch are given, they decide the instant rather than the text.
    EXPECT_EQ(Reception(QStringLiteral("26.01.2022 19:39:39"), instant.toMSecsSinceEpoch()).Utc(), instant);
    // Year-first text with milliseconds and a UTC suffix is parsed on its own.
    EXPECT_EQ(Reception(QStringLiteral("2022-01-26 19:39:39.123 UTC")).Utc(), instant);
    // The day-first text without milliseconds yields no instant.
    EXPECT_EQ(Reception(QStringLiteral("26.01.2022 19:39:39")).Utc(), std::nullopt);
}

TEST(FieldTable, ChartPairsAreFixedAndOrderedByFieldNumber)
{
    const std::pair<int, std::optional<std::pair<int, int>>> cases[] = {
        {3, std::pair(3, 4)},   {4, std::pair(3, 4)},   {5, std::pair(5, 22)},  {22, std::pair(5, 22)},
        {13, std::pair(13, 23)}, {23, std::pair(13, 23)}, {14, std::pair(14, 15)}, {15, std::pair(14, 15)},
        {0, std::nullopt},      {6, std::nullopt},      {66, std::nullopt},     {67, std::nullopt},
    };
    for (const auto& [field, pair] : cases)
        EXPECT_EQ(PairChartFields(field), pair) << field;
}

TEST(FieldTable, CaptionsEveryFieldAndUnitsOnlyWhereThereAreUnits)
{
    EXPECT_EQ(FieldCaption(0), QStringLiteral("Operation Mode"));
    EXPECT_EQ(FieldCaption(40), QStringLiteral("ADCS Data"));
    EXPECT_EQ(FieldCaption(66), QStringLiteral("Error APS"));
    std::map<int, QString> units;
    // Only non-empty units are collected, so the comparison shows exactly which fields have one.
    for (int k = 0; k < FIELD_COUNT; ++k) {
        if (!FieldUnit(k).isEmpty())
            units[k] = FieldUnit(k);
    }
    const std::map<int, QString> expected = {{1, "V"},  {2, "mA"}, {3, "mA"}, {4, "mA"},
                                             {5, "C"},  {6, "C"},  {13, "C"}, {14, "C"},
                                             {15, "C"}, {22, "C"}, {23, "C"}};
    EXPECT_EQ(units, expected);
}

} // namespace
