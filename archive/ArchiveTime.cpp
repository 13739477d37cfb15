/*
 * Converts instants between milliseconds since the epoch and the archive's fixed UTC text, and
 * parses the looser --since and --until arguments with their optional offset.
 */
#include "archive/ArchiveTime.h"

#include <QDateTime>
#include <QRegularExpression>

#include "core/time/CivilTime.h"

namespace {

// No clock on Earth is set more than 14 hours from UTC: a larger offset is a mistake.
constexpr int MOST_OFFSET_MINUTES = 14 * 60;

// Reads `count` ASCII digits starting at `from` as one decimal number. It returns false at the
// first non-digit and leaves a partial value; the caller has already checked the length.
bool digits(QByteArrayView text, qsizetype from, qsizetype count, int& value)
{
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

QByteArray ArchiveTimeText(qint64 utcMs)
{
    return CivilUtcText(utcMs, ' ', false);
}

std::optional<qint64> ArchiveTimeMs(QByteArrayView text)
{
    // 0123456789012345678901
    // YYYY-MM-DD HH:MM:SS.sss
    if (text.size() != 23 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':'
        || text[19] != '.')
        return std::nullopt;
    int year, month, day, hour, minute, second, ms;
    if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day) || !digits(text, 11, 2, hour)
        || !digits(text, 14, 2, minute) || !digits(text, 17, 2, second) || !digits(text, 20, 3, ms))
        return std::nullopt;
    // Milliseconds need no range check, because three digits are at most 999.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const qint64 days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // With days counted from 1970-01-01, "1970-01-02 00:00:01.500" gives days 1, so 1440*60000 +
    // 1000 + 500 = 86401500.
    return ((days * 24 + hour) * 60 + minute) * 60000 + second * 1000 + ms;
}

std::optional<qint64> TimeArgumentMs(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?(Z|([+-])(\\d{2}):?(\\d{2}))?)?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    // A short fraction is padded on the right, so ".5" is 500 ms and ".05" is 50 ms. No fraction
    // pads "" to "000", which is 0.
    const int ms = match.captured(5).leftJustified(3, u'0').toInt();
    // ISO 8601's 24:00 ends the day: it is the next day's midnight.
    const bool endOfDay = number(2) == 24 && number(3) == 0 && number(4) == 0 && ms == 0;
    const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
    const QTime clock = endOfDay ? QTime(0, 0) : QTime(number(2), number(3), number(4), ms);
    // Groups 8 and 9 are empty for Z or when there is no offset, and toInt gives 0 for them, so
    // the offset is zero.
    const int offsetMinutes = number(8) * 60 + number(9);
    if (!date.isValid() || !clock.isValid() || number(9) > 59 || offsetMinutes > MOST_OFFSET_MINUTES)
        return std::nullopt;
    const qint64 local = QDateTime(date.addDays(endOfDay ? 1 : 0), clock, Qt::UTC).toMSecsSinceEpoch();
    // The offset is how far local time is ahead of UTC, so it is subtracted: "T12:00+02:00" is
    // 10:00 UTC.
    return local - (match.captured(7) == u'-' ? -offsetMinutes : offsetMinutes) * 60000LL;
}
