#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QUrl>

#include "core/TelemetryRecord.h"

// One frame of the list, as received: its bytes, and its reception by its observer.
struct FetchedFrame {
    QByteArray bytes;
    Reception reception;
};

// What one page of the SatNOGS DB's telemetry list holds: a JSON list of objects with the
// frame in hexadecimal, its ISO 8601 timestamp and its observer.
struct TelemetryPage {
    std::vector<FetchedFrame> frames;  // every entry with a readable frame and time, beacon or not
    QStringList unreadable;            // why each entry without a frame or time was left out
    QString problem;                   // not empty: the page is not such a list at all
};

// The origin of every reception fetched from the SatNOGS DB: the same whatever mirror served
// it, so that a reception fetched twice is archived once.
inline const QString SATNOGS_DB_ORIGIN = QStringLiteral("satnogs-db");

TelemetryPage ParseTelemetryPage(QByteArrayView body);

// The instant of a timestamp such as "2022-01-26T19:39:39Z" or "...39.123456+00:00", UTC
// unless it carries an offset (at most 14 hours either way, as TimeArgumentMs reads it);
// none for any other text.
std::optional<qint64> TimestampMs(const QString& text);

// What a page's Link header says of the next page.
struct NextPage {
    enum class Kind {
        Last,        // no header, or one without rel="next"
        At,          // rel="next" names `url`
        Unreadable,  // a header without a <...> element, or whose rel="next" is no URL
    };
    Kind kind = Kind::Last;
    QUrl url;  // with At: resolved against the page's URL
};

NextPage NextPageUrl(QByteArrayView linkHeader, const QUrl& pageUrl);
