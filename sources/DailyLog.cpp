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
    const QString stamp = UtcStamp(telemetry.Locale, utcNow);
    result.path = DailyLogPath(folder, stamp);
    // The stamp is the reception time from here on, whether or not the log takes it.
    telemetry.RxTimeText = stamp + QStringLiteral(" UTC");
    QDir().mkpath(folder);
    QFile file(result.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        result.error = file.errorString();
        return result;
    }
    const qint64 entryStart = file.size();
    const bool stamped = WriteKissTimestamp(file, telemetry, utcNow);
    const bool wrote = stamped && file.write(block.data(), block.size()) == block.size() && file.flush();
    if (!wrote)
        result.error = file.errorString();
    file.close();
    result.written = wrote && file.error() == QFileDevice::NoError;
    if (!result.written) {
        if (result.error.isEmpty())
            result.error = file.errorString();
        // A torn entry would read back as a frame of the wrong length: only whole entries stay.
        QFile::resize(result.path, entryStart);
    }
    return result;
}
