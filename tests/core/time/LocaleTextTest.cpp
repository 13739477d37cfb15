/*
 * Checks LocaleText, which writes instants and numbers in the user's locale and reads numbers
 * back. GeneralDateText gives the date and then the time, leaving out the time at exact midnight.
 * NumberText keeps fifteen significant digits and FixedTwoDecimals rounds to two places.
 * ParseNumber accepts only the locale's own decimal separator.
 */
#include <gtest/gtest.h>

#include "core/time/LocaleText.h"
#include "support/Beacons.h"

namespace {

// Builds a UTC instant, so the expected texts do not depend on the machine's time zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST(LocaleText, CLocaleIsIsoWithAFullStop)
{
    const LocaleText c = LocaleText::FromLocale(QLocale::c());
    EXPECT_EQ(c.GeneralDateText(utc(2022, 1, 26, 19, 39, 39)), QStringLiteral("2022-01-26 19:39:39"));
    EXPECT_EQ(c.DecimalSeparator(), u'.');
    EXPECT_EQ(c.TimeSeparator(), QStringLiteral(":"));
}

TEST(LocaleText, GeneralDateTextFollowsTheUsersFormats)
{
    struct Case {
        LocaleText locale;
        QDateTime when;
        const char* text;
    };
    // Exact midnight drops the time part, while one second later keeps it. The US cases show a
    // 12-hour clock in which hour 0 reads 12 AM.
    const Case cases[] = {
        {commaLocale(), utc(2022, 1, 26, 19, 39, 39), "26.01.2022 19:39:39"},
        {commaLocale(), utc(2022, 1, 26, 0, 0, 0), "26.01.2022"},
        {commaLocale(), utc(2022, 1, 26, 0, 0, 1), "26.01.2022 00:00:01"},
        {LocaleText::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates)),
         utc(2022, 1, 6, 19, 9, 5), "1/6/2022 7:09:05 PM"},
        {LocaleText::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates)),
         utc(2022, 1, 6, 0, 30, 0), "1/6/2022 12:30:00 AM"},
        {LocaleText::FromLocale(QLocale(QLocale::German, QLocale::Germany)),
         utc(1999, 12, 31, 23, 59, 59), "31.12.1999 23:59:59"},
        {LocaleText(u'.', QStringLiteral("d MMM yyyy"), QStringLiteral("HH.mm.ss")),
         utc(2022, 3, 2, 8, 5, 1), "2 Mar 2022 08.05.01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.locale.GeneralDateText(c.when), QString::fromLatin1(c.text));
}

TEST(LocaleText, TheDayCacheFollowsTheDate)
{
    // Switching to another day and then back, ending at midnight, checks that each text follows
    // its own date rather than an earlier call's.
    const LocaleText locale = pointLocale();
    EXPECT_EQ(locale.GeneralDateText(utc(2022, 1, 26, 1, 0, 0)), QStringLiteral("2022-01-26 01:00:00"));
    EXPECT_EQ(locale.GeneralDateText(utc(2022, 1, 27, 1, 0, 0)), QStringLiteral("2022-01-27 01:00:00"));
    EXPECT_EQ(locale.GeneralDateText(utc(2022, 1, 26, 0, 0, 0)), QStringLiteral("2022-01-26"));
}

TEST(LocaleText, NumberTextHasFifteenSignificantDigits)
{
    // 163 * -1.2 + 195.2 carries a floating-point error. Fifteen significant digits keep it
    // visible instead of rounding it to -0.4.
    const std::pair<double, const char*> cases[] = {
        {8.0, "8"}, {8.05, "8.05"}, {-1000, "-1000"}, {1000.0 / 127 * 128 / 128, "7.8740157480315"},
        {163 * -1.2 + 195.2, "-0.400000000000006"}, {0.0, "0"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(pointLocale().NumberText(value), QString::fromLatin1(text));
    EXPECT_EQ(commaLocale().NumberText(22.5), QStringLiteral("22,5"));
}

TEST(LocaleText, FixedTwoDecimalsRoundsTheDecimalReading)
{
    const std::pair<double, const char*> cases[] = {
        {3, "3.00"}, {-0.5, "-0.50"}, {12.345678, "12.35"}, {1.005, "1.01"},
        {-0.001, "0.00"}, {1007.87401574803, "1007.87"}, {-0.400000000000006, "-0.40"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(pointLocale().FixedTwoDecimals(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(commaLocale().FixedTwoDecimals(3), QStringLiteral("3,00"));
}

TEST(LocaleText, ParseNumberReadsTheLocalesOwnTexts)
{
    EXPECT_EQ(pointLocale().ParseNumber(u"-0.400000000000006"), -0.400000000000006);
    EXPECT_EQ(commaLocale().ParseNumber(u"22,5"), 22.5);
    EXPECT_EQ(pointLocale().ParseNumber(u"7"), 7.0);
    EXPECT_FALSE(pointLocale().ParseNumber(u"").has_value());
    EXPECT_FALSE(pointLocale().ParseNumber(u"NOMINAL").has_value());
    EXPECT_FALSE(commaLocale().ParseNumber(u"22.5").has_value());
}

} // namespace
