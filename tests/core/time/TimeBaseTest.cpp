/*
 * Checks the time conversions. Epoch2000SecondsToDate and UnixSecondsToDate give UTC dates rounded
 * to whole seconds, or nothing when a value cannot be shown as a date. UtcStamp writes one UTC
 * reading with the locale's time separator, and ReceptionTimeUtc reads such stamps back or refuses
 * any text that does not match their form.
 */
#include <gtest/gtest.h>

#include "core/time/LocaleText.h"
#include "core/time/TimeBase.h"
#include "support/Beacons.h"

namespace {

TEST(TimeBase, EpochConversionsRoundToWholeSeconds)
{
    const auto obc = Epoch2000SecondsToDate(710622224);
    ASSERT_TRUE(obc.has_value());
    EXPECT_EQ(*obc, QDateTime(QDate(2022, 7, 8), QTime(19, 3, 44), Qt::UTC));

    // The .6 of a second rounds up to the next whole second, as the expected time shows.
    const auto unix = UnixSecondsToDate(1643225979.6);
    ASSERT_TRUE(unix.has_value());
    EXPECT_EQ(*unix, QDateTime(QDate(2022, 1, 26), QTime(19, 39, 40), Qt::UTC));

    // The largest value ReadU32BE can return still gives a date, so any four-byte count converts.
    EXPECT_EQ(*Epoch2000SecondsToDate(4294967295.0),
              QDateTime(QDate(2136, 2, 7), QTime(6, 28, 15), Qt::UTC));
}

TEST(TimeBase, DatesOutsideTheShowableRangeGiveNothing)
{
    // NaN and values far past either end give nothing rather than an invalid date.
    EXPECT_FALSE(UnixSecondsToDate(1e15).has_value());
    EXPECT_FALSE(UnixSecondsToDate(-1e12).has_value());
    EXPECT_FALSE(UnixSecondsToDate(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_TRUE(UnixSecondsToDate(253402300799).has_value());  // 9999-12-31 23:59:59
    EXPECT_FALSE(UnixSecondsToDate(253402300800).has_value());
}

TEST(TimeBase, UtcStampUsesOneReadingAndTheTimeSeparator)
{
    const QDateTime when(QDate(2022, 1, 26), QTime(19, 39, 39, 123), Qt::UTC);
    EXPECT_EQ(UtcStamp(pointLocale(), when), QStringLiteral("2022-01-26 19:39:39.123"));
    const LocaleText dotted(u',', QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH.mm.ss"));
    EXPECT_EQ(UtcStamp(dotted, when), QStringLiteral("2022-01-26 19.39.39.123"));
    // An instant given at a one-hour offset still prints as UTC, so the stamp shows the instant
    // and not the zone it came in.
    EXPECT_EQ(UtcStamp(pointLocale(), when.toOffsetFromUtc(3600)),
              QStringLiteral("2022-01-26 19:39:39.123"));
}

TEST(TimeBase, ReceptionTimesAreReadBackAsUtcInstants)
{
    const QDateTime when(QDate(2022, 1, 26), QTime(19, 39, 39, 123), Qt::UTC);
    // Either time separator is accepted, with an optional UTC suffix and optional milliseconds of
    // exactly three digits. Another date order, an impossible date, hour 24, a T separator,
    // trailing text or a short field gives nothing.
    const std::pair<const char16_t*, std::optional<QDateTime>> cases[] = {
        {u"2022-01-26 19:39:39.123 UTC", when},
        {u"2022-01-26 19:39:39.123", when},
        {u"2022-01-26 19.39.39.123 UTC", when},
        {u"2022-01-26 19:39:39", when.addMSecs(-123)},
        {u"26.01.2022 19:39:39.123 UTC", std::nullopt},
        {u"2022-01-26 19:39:39 UTC", when.addMSecs(-123)},
        {u"2022-02-30 19:39:39", std::nullopt},
        {u"2022-01-26 24:00:00", std::nullopt},
        {u"2022-01-26 19:39:39.12", std::nullopt},
        {u"2022-01-26 19:39:39.123 UTC!", std::nullopt},
        {u"2022-01-26 193939", std::nullopt},
        {u"2022-01-26T19:39:39", std::nullopt},
        {u"2022-01-26 19:39:3", std::nullopt},
        {u"", std::nullopt},
        {u"<b>bold text!!!</b>", std::nullopt},
    };
    for (const auto& [text, instant] : cases)
        EXPECT_EQ(ReceptionTimeUtc(QStringView(text)), instant) << QString::fromUtf16(text).toStdString();
}

} // namespace
