/*
 * Turns epoch second counts and reception-time texts into UTC instants, and writes UTC stamps
 * using the user's time separator. Both second converters share one rounding and range check. The
 * reception-time reader parses by hand and builds milliseconds through the civil-calendar
 * arithmetic. ReceptionTimeUtc wraps that result in a QDateTime.
 */
#include "core/time/TimeBase.h"

#include <cmath>


#include "core/time/CivilTime.h"
#include "core/time/LocaleText.h"

namespace {

std::optional<QDateTime> addSeconds(const QDateTime& epoch, double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // In the default rounding mode, halves go to the even second, so 2.5 gives 2.
    const double whole = std::nearbyint(seconds);
    // About 10,140 years of seconds. This bound keeps the qint64 cast and addSecs far from
    // overflow before the year check narrows the range.
    constexpr double tenThousandYears = 3.2e11;
    if (std::fabs(whole) > tenThousandYears)
        return std::nullopt;
    const QDateTime result = epoch.addSecs(static_cast<qint64>(whole));
    const int year = result.date().year();
    if (!result.isValid() || year < 100 || year > 9999)
        return std::nullopt;
    return result;
}

} // namespace

std::optional<QDateTime> UnixSecondsToDate(double seconds)
{
    static const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    return addSeconds(epoch, seconds);
}

std::optional<QDateTime> Epoch2000SecondsToDate(double seconds)
{
    static const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    return addSeconds(epoch, seconds);
}

std::optional<qint64> ReceptionTimeMs(QStringView text)
{
    // Read by hand: every record's reception time is read where records are judged and
    // archived, by the million.
    qsizetype at = 0;
    bool read = true;  // every part so far
    // Reads exactly count digits. After the first failure read stays false, and every later digits
    // or separator call reads nothing, though at still advances.
    const auto digits = [&text, &at, &read](int count) {
        int value = 0;
        for (int n = 0; read && n < count; ++n, ++at) {
            read = at < text.size() && text[at] >= u'0' && text[at] <= u'9';
            if (read)
                value = value * 10 + (text[at].unicode() - u'0');
        }
        return value;
    };
    const auto separator = [&text, &at, &read](char16_t wanted) {
        // A wanted value of 0 accepts any one non-digit, so "07.08.09" and "07:08:09" both read.
        read = read && at < text.size() && !text[at].isDigit() && (wanted == 0 || text[at] == wanted);
        ++at;
    };
    const int year = digits(4);
    separator(u'-');
    const int month = digits(2);
    separator(u'-');
    const int day = digits(2);
    separator(u' ');
    const int hour = digits(2);
    separator(0);
    const int minute = digits(2);
    separator(0);
    const int second = digits(2);
    int ms = 0;
    if (read && at < text.size() && text[at] == u'.') {
        ++at;
        ms = digits(3);
    }
    // The text after the seconds, or after the milliseconds, must be empty or exactly " UTC".
    // Milliseconds need three digits, so ".5" fails.
    if (!read || (text.sliced(at) != u"" && text.sliced(at) != u" UTC"))
        return std::nullopt;
    if (year < 1 || !IsCivilDate(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) || hour > 23 || minute > 59
        || second > 59)
        return std::nullopt;
    const qint64 days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Example: "1970-01-02 00:00:01.250" gives 1 day, so 86,400,000 + 1,000 + 250 = 86,401,250.
    return ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + ms;
}

std::optional<QDateTime> ReceptionTimeUtc(QStringView text)
{
    if (const std::optional<qint64> ms = ReceptionTimeMs(text))
        return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
    return std::nullopt;
}

QString UtcStamp(const LocaleText& locale, const QDateTime& utcNow)
{
    // Converting to UTC first means a local reading still stamps UTC. A separator "." gives
    // "yyyy-MM-dd HH.mm.ss.zzz".
    const QDateTime utc = utcNow.toUTC();
    const QString& sep = locale.TimeSeparator();
    return utc.toString(QStringLiteral("yyyy-MM-dd HH")) + sep + utc.toString(QStringLiteral("mm"))
           + sep + utc.toString(QStringLiteral("ss.zzz"));
}
