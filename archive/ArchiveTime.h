#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// An instant as the SQLite archive keeps it: UTC text "YYYY-MM-DD HH:MM:SS.sss", which
// sorts and compares as time.
QByteArray ArchiveTimeText(qint64 utcMs);
// The instant of such a text; none for any other.
std::optional<qint64> ArchiveTimeMs(QByteArrayView text);
