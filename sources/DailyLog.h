#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

class Telemetry;

// The daily capture log in `folder`, named after the UTC date of `utcStamp`'s first ten
// characters: e.g. 2022-01-26_vornak.kss.
QString DailyLogPath(const QString& folder, const QString& utcStamp);

struct DailyLogResult {
    QString path;
    bool written = false;
    QString error;  // why not, when not written
};

// Appends one entry: a timestamp frame stamped `utcNow`, then `block` exactly as given.
// The file is only ever appended to; the folder is made when missing. The stamp becomes the reception time even when the
// entry cannot be written.
DailyLogResult AppendDailyLog(const QString& folder, QByteArrayView block, Telemetry& telemetry,
                              const QDateTime& utcNow);
