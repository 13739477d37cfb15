#include <gtest/gtest.h>

#include <array>

#include "ui/ChartTip.h"
#include "WindowFixture.h"

namespace {

Telemetry& withRecords(Telemetry& telemetry)
{
    const QString times[] = {QStringLiteral("2022-01-26 19:39:39.123 UTC"), QStringLiteral("2022-01-26 19:40:09.500 UTC")};
    const Beacon beacons[] = {makeBeacon({{36, 2}, {37, 101}, {40, 10}, {48, 161}}), makeBeacon({{36, 7}, {37, 100}})};
    for (int i = 0; i < 2; ++i) {
        telemetry.RxTimeText = times[i];
        storeBeacon(telemetry, beacons[i]);
        DecodeBeacon(telemetry);
    }
    return telemetry;
}

TEST(ChartTip, NamesTheRecordItsTimeAndEachFieldWithItsUnit)
{
    Telemetry point(pointLocale());
    withRecords(point);
    EXPECT_EQ(ChartTipText(point, 1, std::array{1}),
              QStringLiteral("#1 / 2\n2022-01-26 19:39:39.123 UTC\nBattery Volt: 8.05 V"));
    EXPECT_EQ(ChartTipText(point, 1, std::array{5, 22}),
              QStringLiteral("#1 / 2\n2022-01-26 19:39:39.123 UTC\nEPS Temp: -15.00 C\nMB Temp: 25.25 C"));
    EXPECT_EQ(ChartTipText(point, 1, std::array{0}),
              QStringLiteral("#1 / 2\n2022-01-26 19:39:39.123 UTC\nOperation Mode: NOMINAL (2)"));
    EXPECT_EQ(ChartTipText(point, 2, std::array{0}),
              QStringLiteral("#2 / 2\n2022-01-26 19:40:09.500 UTC\nOperation Mode: 7"));
    EXPECT_EQ(ChartTipText(point, 3, std::array{0}), QString());

    Telemetry comma(commaLocale());
    withRecords(comma);
    EXPECT_TRUE(ChartTipText(comma, 1, std::array{1}).endsWith(QStringLiteral("Battery Volt: 8,05 V")));
}

} // namespace
