#include "sources/DailyLog.h"

#include <QDir>
#include <QFile>

#include "core/Telemetry.h"
#include "core/time/TimeBase.h"
#include "sources/KissFormat.h"

QString DailyLogPath(const QString& folder, const QString& utcStamp)
{
    return QDir(folder).filePath(utcStamp.left(10) + QStringLiteral("_vornak.kss"));
}

DailyLogResult AppendDailyLog(const QString& folder, QByteArrayView block, Telemetry& telemetry,
                              const QDateTime& utcNow)
{
    DailyLogResult result;
    result.path = DailyLogPath(folder, UtcStamp(telemetry.Locale, utcNow));
    QFile file(result.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        result.error = file.errorString();
        return result;
    }
    const bool stamped = WriteKissTimestamp(file, telemetry, utcNow);
    const bool wrote = stamped && file.write(block.data(), block.size()) == block.size();
    file.close();
    result.written = wrote && file.error() == QFileDevice::NoError;
    if (!result.written)
        result.error = file.errorString();
    return result;
}
