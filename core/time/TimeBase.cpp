#include "core/time/TimeBase.h"

#include <cmath>

#include <QRegularExpression>

#include "core/time/LocaleText.h"

namespace {

std::optional<QDateTime> addSeconds(const QDateTime& epoch, double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double whole = std::nearbyint(seconds);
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

std::optional<QDateTime> ReceptionTimeUtc(QStringView text)
{
    static const QRegularExpression stamp(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2})\\D(\\d{2})\\D(\\d{2})(?:\\.(\\d{3}))?(?: UTC)?$"));
    const QRegularExpressionMatch match = stamp.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6), match.capturedView(7).isEmpty() ? 0 : number(7));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString UtcStamp(const LocaleText& locale, const QDateTime& utcNow)
{
    const QDateTime utc = utcNow.toUTC();
    const QString& sep = locale.TimeSeparator();
    return utc.toString(QStringLiteral("yyyy-MM-dd HH")) + sep + utc.toString(QStringLiteral("mm"))
           + sep + utc.toString(QStringLiteral("ss.zzz"));
}
