/*
 * Appends each live record to a per-day log file chosen by the UTC date of its reception, and
 * tells of each entry's success or failure through the Written or Failed signals. Each entry is a
 * timestamp frame followed by the record's bytes as received, built into one buffer and written in
 * a single call.
 */
#include "sources/CaptureLog.h"

#include <QDir>
#include <QFile>

#include "core/TelemetryRecord.h"
#include "core/WriteWhole.h"
#include "sources/KissFormat.h"

CaptureLog::CaptureLog(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

QString CaptureLog::PathAt(const QDateTime& utc) const
{
    // The date is taken after converting to UTC, so a reception at 2022-01-26 in UTC goes to
    // "2022-01-26_vornak.kss" whatever the local zone.
    return QDir(folder_).filePath(utc.toUTC().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_vornak.kss"));
}

void CaptureLog::Take(const TelemetryRecord& record)
{
    const std::optional<QDateTime> received = record.reception.Utc();
    // A record with no bytes as received, or whose reception has no UTC instant, is not logged.
    if (record.asReceived.isEmpty() || !received)
        return;
    const QString path = PathAt(*received);
    const QByteArray entry = KissTimestampFrame(QString(record.reception.text + QStringLiteral(" UTC"))) + record.asReceived;
    QDir().mkpath(folder_);
    QFile file(path);
    // Unbuffered: a write that fails fails here, with its reason, and is cut back at once.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        emit Failed(QStringLiteral("could not write %1: %2").arg(path, file.errorString()));
        return;
    }
    if (const QString why = WriteWhole(file, entry); !why.isEmpty()) {
        emit Failed(QStringLiteral("could not write %1: %2").arg(path, why));
        return;
    }
    // The count is of the record's own bytes, not of the timestamp frame in front of them.
    emit Written(QStringLiteral("%1 bytes has been added to %2").arg(record.asReceived.size()).arg(path));
}
