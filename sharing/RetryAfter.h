#pragma once

#include <optional>

#include <QByteArrayView>
#include <QDateTime>

// The wait a Retry-After header asks for, in milliseconds from `nowUtc`: a number of
// seconds or an HTTP date (a date gone by asks for none). None for a header that is
// neither.
std::optional<qint64> RetryAfterMs(QByteArrayView header, const QDateTime& nowUtc);
