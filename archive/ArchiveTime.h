#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// An instant as the SQLite archive keeps it: UTC text "YYYY-MM-DD HH:MM:SS.sss", which
// sorts and compares as time.
QByteArray ArchiveTimeText(qint64 utcMs);
// The instant of such a text; none for any other.
std::optional<qint64> ArchiveTimeMs(QByteArrayView text);

// The instant a --since or --until argument names: "YYYY-MM-DD[ HH:MM[:SS[.sss]]]" or ISO 8601
// ("2022-01-26T19:00:00Z", "...+02:00"), UTC unless it carries an offset (at most 14 hours
// either way); a date alone is its midnight, and 24:00 the end of the day (the next day's
// midnight). None for any other text.
std::optional<qint64> TimeArgumentMs(const QString& text);
