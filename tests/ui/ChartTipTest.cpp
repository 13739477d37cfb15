/*
 * Checks the chart tip's text for chosen records and fields against a store of two records: a line
 * "#index / count", the record's time, then one line for each field with its unit, written in the
 * given locale's number style.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/FieldTexts.h"
#include "core/TlmStore.h"
#include "support/Beacons.h"
#include "ui/ChartTip.h"

namespace {

TlmStore twoRecords()
{
    // The first record sets several bytes; the second only the mode byte and byte 37.
    TlmStore store;
    store.Take(recordOf(makeBeacon({{36, 2}, {37, 101}, {40, 10}, {48, 161}}), QStringLiteral("2022-01-26 19:39:39.123 UTC")));
    store.Take(recordOf(makeBeacon({{36, 7}, {37, 100}}), QStringLiteral("2022-01-26 19:40:09.500 UTC")));
    return store;
}

TEST(ChartTip, NamesTheRecordItsTimeAndEachFieldWithItsUnit)
{
    const TlmStore store = twoRecords();
    const FieldTexts point(pointLocale());
    EXPECT_EQ(ChartTipText(store, point, 1, std::array{1}),
              QStringLiteral("#1 / 2\n2022-01-26 19:39:39.123 UTC\nBattery Volt: 8.05 V"));
    EXPECT_EQ(ChartTipText(store, point, 1, std::array{5, 22}),
              QStringLiteral("#1 / 2\n2022-01-26 19:39:39.123 UTC\nEPS Temp: -15.00 C\nMB Temp: 25.25 C"));
    EXPECT_EQ(ChartTipText(store, point, 1, std::array{0}),
              QStringLiteral("#1 / 2\n2022-01-26 19:39:39.123 UTC\nOperation Mode: NOMINAL (2)"));
    // Mode 7 has no name, so only its number is shown.
    EXPECT_EQ(ChartTipText(store, point, 2, std::array{0}),
              QStringLiteral("#2 / 2\n2022-01-26 19:40:09.500 UTC\nOperation Mode: 7"));
    // Index 3 is past the two records, so the text is empty.
    EXPECT_EQ(ChartTipText(store, point, 3, std::array{0}), QString());

    const FieldTexts comma(commaLocale());
    // The comma locale writes the decimal separator as a comma.
    EXPECT_TRUE(ChartTipText(store, comma, 1, std::array{1}).endsWith(QStringLiteral("Battery Volt: 8,05 V")));
}

} // namespace
