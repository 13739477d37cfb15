#pragma once

#include <QString>
#include <QUrl>

#include "archive/Archive.h"

// The first page's URL: the DB's telemetry address with satellite=NORAD_ID and, for the
// ends of `range` that are set, start and end as YYYY-MM-DDTHH:MM:SSZ (start rounded down
// and end up to whole seconds, so that the range asked for covers the one wanted).
QUrl TelemetryRequestUrl(const QUrl& dbUrl, const QString& noradId, const TimeRange& range);

// The element sets' URL: the DB's tle/ endpoint beside its telemetry endpoint, with
// norad_cat_id=NORAD_ID.
QUrl TleRequestUrl(const QUrl& dbUrl, const QString& noradId);

// Whether the token may be sent to `url`: over HTTPS, or over plain HTTP only to this
// machine (127.0.0.0/8, ::1, localhost); false with why for any other URL.
bool TokenMayGoTo(const QUrl& url, QString& why);

// Whether two URLs name the same server: scheme, host and port.
bool SameServer(const QUrl& a, const QUrl& b);
