/*
 * Checks FieldDisplayText, which turns a field's stored text into what the grid shows.
 * Measurements get two decimals with the locale's separator, coded fields get words, and nullopt
 * comes back where a value has no word or the text is empty. Also checks PairChartFields, which
 * gives the fixed chart pair for a field, smaller number first.
 */
#include <gtest/gtest.h>

#include "core/FieldDisplay.h"
#include "core/FieldTable.h"
#include "support/Beacons.h"

namespace {

TEST(FieldDisplay, MeasurementsShowTwoDecimalsAndOtherFieldsTheirWords)
{
    const struct {
        int field;
        const char* text;
        std::optional<QString> shown;
    } cases[] = {
        {1, "8.05", QStringLiteral("8.05")},
        {2, "7.8740157480315", QStringLiteral("7.87")},
        {14, "-0.400000000000006", QStringLiteral("-0.40")},
        {0, "2", QStringLiteral("NOMINAL")},
        {0, "3", QStringLiteral("RECOVERY")},
        {0, "7", std::nullopt},
        {7, "1", QStringLiteral("ON")},
        {60, "0", QStringLiteral("OFF")},
        {61, "1", QStringLiteral("ERROR")},
        {66, "0", QStringLiteral("NO")},
        {12, "2", std::nullopt},
        {1, "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldDisplayText(c.field, QString::fromLatin1(c.text), pointLocale()), c.shown)
            << c.field << " " << c.text;
    EXPECT_EQ(FieldDisplayText(1, u"3", commaLocale()), QStringLiteral("3,00"));
}

TEST(FieldTable, ChartPairsAreFixedAndOrderedByFieldNumber)
{
    const std::pair<int, std::optional<std::pair<int, int>>> cases[] = {
        {3, std::pair(3, 4)},   {4, std::pair(3, 4)},   {5, std::pair(5, 22)},  {22, std::pair(5, 22)},
        {13, std::pair(13, 23)}, {23, std::pair(13, 23)}, {14, std::pair(14, 15)}, {15, std::pair(14, 15)},
        {0, std::nullopt},      {6, std::nullopt},      {66, std::nullopt},     {67, std::nullopt},
    };
    // Fields outside any pair, among them 0, 6, 66 and 67, give nullopt.
    for (const auto& [field, pair] : cases)
        EXPECT_EQ(PairChartFields(field), pair) << field;
}

} // namespace
