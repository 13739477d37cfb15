/*
 * Builds the two request URLs the fetcher asks for, and decides where its token may be sent. The
 * ends of the range are widened to whole seconds because they are written with seconds only.
 * TokenMayGoTo judges a URL by itself, and SameServer compares it with another, such as the first
 * page's.
 */
#include "satnogsdb/TelemetryRequest.h"

#include <QDateTime>
#include <QHostAddress>
#include <QUrlQuery>

namespace {

QString requestTime(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

qint64 floorToSecond(qint64 ms)
{
    // Floors toward minus infinity for negative times as well: -1500 gives ((-500) + 1000) % 1000
    // = 500, so -2000, where ms % 1000 alone would give -1000.
    return ms - ((ms % 1000) + 1000) % 1000;
}

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    // A host that is not an address literal gives a null address, so "localhost" is the only name
    // that counts.
    return !address.isNull() && address.isLoopback();
}

} // namespace

QUrl TleRequestUrl(const QUrl& dbUrl, const QString& noradId)
{
    QUrl url = dbUrl.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    const QString path = url.path();
    // Keeps the path up to its last slash and puts tle/ there: "/api/telemetry/" is stripped to
    // "/api/telemetry" and becomes "/api/tle/".
    url.setPath(path.left(path.lastIndexOf(u'/') + 1) + QStringLiteral("tle/"));
    url.setQuery(QStringLiteral("norad_cat_id=") + noradId);
    return url;
}

QUrl TelemetryRequestUrl(const QUrl& dbUrl, const QString& noradId, const TimeRange& range)
{
    QUrl url = dbUrl;
    // Any query the DB URL already has is kept, and the items are added after it.
    QUrlQuery query(dbUrl);
    query.addQueryItem(QStringLiteral("satellite"), noradId);
    if (range.sinceMs)
        query.addQueryItem(QStringLiteral("start"), requestTime(floorToSecond(*range.sinceMs)));
    // Adding 999 before flooring rounds up: an end at 12:00:00.001 is asked for as 12:00:01, while
    // 12:00:00.000 stays 12:00:00.
    if (range.untilMs)
        query.addQueryItem(QStringLiteral("end"), requestTime(floorToSecond(*range.untilMs + 999)));
    url.setQuery(query);
    return url;
}

bool TokenMayGoTo(const QUrl& url, QString& why)
{
    const QString shown = url.toDisplayString(QUrl::RemoveUserInfo);
    if (!url.isValid() || url.host().isEmpty()) {
        why = QStringLiteral("%1 is not a URL of a server").arg(shown);
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url.host())))
        return true;
    why = scheme == QLatin1String("http")
        ? QStringLiteral("%1 is plain HTTP to another machine: the token goes only over HTTPS (or plain HTTP to this machine)").arg(shown)
        : QStringLiteral("%1 is neither HTTPS nor HTTP").arg(shown);
    return false;
}

bool SameServer(const QUrl& a, const QUrl& b)
{
    // The default port follows a's scheme and is used for both URLs. Since the schemes must match
    // anyway, over HTTPS an explicit :443 and no port compare equal.
    const int defaultPort = a.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort) == b.port(defaultPort);
}
