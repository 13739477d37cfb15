#pragma once

#include <QByteArray>
#include <QtGlobal>

// The proleptic Gregorian calendar by arithmetic (Howard Hinnant's algorithms): instants are
// read and written by the million, far faster than through QDateTime.

// Days since 1970-01-01 of a civil date; the month and day must be in range.
qint64 DaysFromCivil(qint64 year, unsigned month, unsigned day);
// Whether the day exists in its month and year.
bool IsCivilDate(qint64 year, unsigned month, unsigned day);

// "YYYY-MM-DD HH:MM:SS.sss" of a UTC instant, with `between` joining the date and the time;
// without ".sss" where `shortWhole` and the instant is a whole second.
QByteArray CivilUtcText(qint64 utcMs, char between, bool shortWhole);
