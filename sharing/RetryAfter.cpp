/*
 * Turns a Retry-After header into a wait in milliseconds, from either delay seconds or an HTTP
 * date measured from nowUtc; none for any other text.
 */
#include "sharing/RetryAfter.h"

#include <algorithm>
#include <limits>

#include <QLocale>

std::optional<qint64> RetryAfterMs(QByteArrayView header, const QDateTime& nowUtc)
{
    const QByteArrayView text = header.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Digits only, so a sign or a fraction falls through to the date form and fails there.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        // Seconds that would overflow once multiplied by 1000 give none.
        return ok && seconds <= std::numeric_limits<qint64>::max() / 1000 ? std::optional(seconds * 1000) : std::nullopt;
    }
    // The HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime date = QLocale::c().toDateTime(QString::fromLatin1(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!date.isValid())
        return std::nullopt;
    // The text says GMT, so its clock time is taken as UTC, as written.
    date.setTimeSpec(Qt::UTC);
    // A date already past gives a wait of 0.
    return std::max<qint64>(0, nowUtc.msecsTo(date));
}
