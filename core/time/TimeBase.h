#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

class LocaleText;

// Seconds are rounded to the nearest whole second. A result outside the years
// 100..9999, which the general date text cannot show, gives no date.
std::optional<QDateTime> UnixSecondsToDate(double seconds);
std::optional<QDateTime> Epoch2000SecondsToDate(double seconds);

// "yyyy-MM-dd HH:mm:ss.zzz" of one UTC clock reading, hour, minute and second joined
// by the user's time separator.
QString UtcStamp(const LocaleText& locale, const QDateTime& utcNow);

// The UTC instant of a reception-time text as the frame sources write it: a date
// "yyyy-MM-dd", a blank, a time "HH:mm:ss" (any one separator), perhaps ".zzz" and " UTC".
// None for any other text.
std::optional<QDateTime> ReceptionTimeUtc(QStringView text);
// The same instant in milliseconds since 1970-01-01 00:00:00 UTC.
std::optional<qint64> ReceptionTimeMs(QStringView text);
