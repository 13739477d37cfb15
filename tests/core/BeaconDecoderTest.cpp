/*
 * Exercises DecodeBeacon, which turns the 58 frame bytes held in a Telemetry into a new record of
 * text values, and AddressLabel, which reads the source and destination calls from a FrameBuffer.
 * Beacons come from makeBeacon with chosen bytes overridden and are placed by storeBeacon, then
 * decoded. Each decode appends one record, read back by its 1-based number. A BeaconListener, when
 * given, hears the address label first and then the new record count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/BeaconDecoder.h"
#include "core/Telemetry.h"
#include "support/Beacons.h"

namespace {

// Decodes a single beacon into a fresh Telemetry, so the result is always record 1, and returns
// one field's value as text in the chosen locale.
QString decodeValue(const Beacon& beacon, int field, const LocaleText& locale = pointLocale())
{
    Telemetry telemetry(locale);
    storeBeacon(telemetry, beacon);
    DecodeBeacon(telemetry);
    return telemetry.Store.Record(1).Values[field].toString();
}

struct ValueCase {
    int index;
    std::uint8_t byte;
    int field;
    const char* text;
};

// Each case overrides one beacon byte and names the field whose text must match exactly; the texts
// carry up to 15 significant digits, as 1007.87401574803 shows.
class ValueTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextTest, FollowsTheBeaconArithmetic)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(decodeValue(makeBeacon({{c.index, c.byte}}), c.field), QString::fromLatin1(c.text));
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
        // Names each instance after its field and byte so a failure points at its case.
        return "field" + std::to_string(info.param.field) + "_byte" + std::to_string(info.param.byte);
    });

TEST(BeaconDecoder, NumbersUseTheUsersDecimalSeparator)
{
    // Only the separator changes under the comma locale; the digits match the point form.
    EXPECT_EQ(decodeValue(makeBeacon({{37, 101}}), 1, commaLocale()), QStringLiteral("8,05"));
    EXPECT_EQ(decodeValue(makeBeacon({{45, 163}}), 14, commaLocale()),
              QStringLiteral("-0,400000000000006"));
}

struct FlagCase {
    int index;
    std::uint8_t byte;
    std::vector<int> fields;
    const char* bits;
};

TEST(BeaconDecoder, FlagGroupsTakeTheirBitsInTableOrder)
{
    // Each case sets one byte and joins the group's fields, in table order, into a string of 0s
    // and 1s; byte 52 feeds two groups of different length.
    const FlagCase cases[] = {
        {43, 0x21, {7, 8, 9, 10, 11, 12}, "100001"},
        {47, 0x04, {16, 17, 18, 19, 20, 21}, "000100"},
        {50, 0x81, {24, 25, 26, 27, 28, 29}, "000000"},
        {51, 0x81, {30, 31, 32, 33, 34, 35, 36, 37}, "10000001"},
        {52, 0x45, {38, 39, 40, 41, 42, 43, 44}, "1000101"},
        {52, 0xC5, {45, 46, 47, 48, 49, 50, 51, 52}, "11000101"},
        {53, 0x80, {53, 54, 55, 56, 57, 58, 59, 60}, "10000000"},
        {54, 0xE1, {61, 62, 63, 64, 65, 66}, "100001"},
    };
    for (const FlagCase& c : cases) {
        Telemetry telemetry(pointLocale());
        storeBeacon(telemetry, makeBeacon({{c.index, c.byte}}));
        DecodeBeacon(telemetry);
        QString bits;
        for (const int field : c.fields)
            bits += telemetry.Store.Record(1).Values[field].toString();
        EXPECT_EQ(bits, QString::fromLatin1(c.bits)) << "byte " << c.index;
    }
}

TEST(BeaconDecoder, ObcTimeIsTheOnBoardClockAsGeneralDateText)
{
    Telemetry telemetry(pointLocale());
    // The same four clock bytes give the date in each locale's general format.
    storeBeacon(telemetry, makeBeacon({{30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10}}));
    DecodeBeacon(telemetry);
    EXPECT_EQ(telemetry.Store.Record(1).ObcTime, QStringLiteral("2022-07-08 19:03:44"));

    Telemetry german(commaLocale());
    storeBeacon(german, makeBeacon({{30, 0x2A}, {31, 0x5B}, {32, 0x3C}, {33, 0x10}}));
    DecodeBeacon(german);
    EXPECT_EQ(german.Store.Record(1).ObcTime, QStringLiteral("08.07.2022 19:03:44"));
}

TEST(BeaconDecoder, AddressLabelNamesSourceThenDestination)
{
    // The destination SSID byte decides the suffix; 0x60 and 0xE1 both give none.
    const std::pair<std::uint8_t, const char*> destinationSsids[] = {
        {0x60, "VORNAK-1->CQ"}, {0x62, "VORNAK-1->CQ-1"}, {0x7F, "VORNAK-1->CQ-15"},
        {0xE1, "VORNAK-1->CQ"}};
    for (const auto& [ssid, label] : destinationSsids) {
        FrameBuffer frame;
        const Beacon beacon = makeBeacon({{7, ssid}});
        // FrameBuffer positions start at 1 while the Beacon array starts at 0.
        for (int i = 0; i < 58; ++i)
            frame.Store(i + 1, beacon[i]);
        EXPECT_EQ(AddressLabel(frame), QString::fromLatin1(label));
    }
}

TEST(BeaconDecoder, OddAddressBytesRoundHalfToEven)
{
    Beacon beacon = makeBeacon();
    setCall(beacon, 8, "", 0x60);
    beacon[7] = 0x83;  // 65.5 -> 66 'B'
    beacon[8] = 0x85;  // 66.5 -> 66 'B'
    beacon[9] = 0x86;  // 67 'C'
    FrameBuffer frame;
    for (int i = 0; i < 58; ++i)
        frame.Store(i + 1, beacon[i]);
    EXPECT_EQ(AddressLabel(frame), QStringLiteral("BBC->CQ"));
}

// Logs each callback as text; the count event also reads the reception time of the newly counted
// record at that moment.
class RecordingListener : public BeaconListener {
public:
    explicit RecordingListener(const Telemetry& telemetry) : telemetry_(telemetry) {}
    void ShowFrameAddress(const QString& label) override { events.push_back("address " + label); }
    void RecordCountChanged(int count) override
    {
        events.push_back(QStringLiteral("count %1 rx '%2'")
                             .arg(count)
                             .arg(telemetry_.Store.Record(count).RxTime));
    }
    std::vector<QString> events;

private:
    const Telemetry& telemetry_;
};

TEST(BeaconDecoder, TellsTheListenerBeforeWritingTheRecord)
{
    Telemetry telemetry(pointLocale());
    RecordingListener listener(telemetry);
    telemetry.RxTimeText = QStringLiteral("first");
    storeBeacon(telemetry, makeBeacon());
    DecodeBeacon(telemetry, &listener);
    telemetry.RxTimeText = QStringLiteral("second");
    Beacon other = makeBeacon();
    setCall(other, 8, "HELDOR", 0x60);
    storeBeacon(telemetry, other);
    DecodeBeacon(telemetry, &listener);

    // Each address comes before its count, and the reception time is still empty when the count
    // arrives, yet both records hold their texts afterwards.
    const std::vector<QString> expected = {"address VORNAK-1->CQ", "count 1 rx ''",
                                           "address HELDOR->CQ", "count 2 rx ''"};
    EXPECT_EQ(listener.events, expected);
    EXPECT_EQ(telemetry.Store.Record(1).RxTime, QStringLiteral("first"));
    EXPECT_EQ(telemetry.Store.Record(2).RxTime, QStringLiteral("second"));
}

TEST(BeaconDecoder, EmptyReceptionTimeStillWritesTheRecord)
{
    Telemetry telemetry(pointLocale());
    // No RxTimeText is set, yet a record is still appended.
    storeBeacon(telemetry, makeBeacon({{36, 2}}));
    DecodeBeacon(telemetry);
    EXPECT_EQ(telemetry.Store.RecordCount(), 1);
    EXPECT_TRUE(telemetry.Store.Record(1).RxTime.isEmpty());
    EXPECT_EQ(telemetry.Store.Record(1).Values[0], QStringLiteral("2"));
}

TEST(BeaconDecoder, EveryByteValueGivesAllValues)
{
    Telemetry telemetry(pointLocale());
    // All 58 bytes take the same value, one decode for each of the 256 values, and the newest
    // record must have text in every field.
    for (int b = 0; b < 256; ++b) {
        for (int i = 1; i <= 58; ++i)
            telemetry.FrameBytes.Store(i, static_cast<std::uint8_t>(b));
        DecodeBeacon(telemetry);
        const TlmRecord& record = telemetry.Store.Record(telemetry.Store.RecordCount());
        for (int k = 0; k < FIELD_COUNT; ++k)
            ASSERT_FALSE(record.Values[k].isEmpty()) << "byte " << b << " field " << k;
    }
}

} // namespace
