#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include "core/RecordSink.h"

// The daily capture log: every frame received live is appended to <folder>/yyyy-MM-dd_vornak.kss
// (the UTC date of its reception, for example 2022-01-26_vornak.kss) exactly as it came,
// behind a timestamp frame of its reception time and " UTC". The file is only ever appended
// to, one whole entry at a time; the folder is made when missing. Frames read from files
// are not logged.
class CaptureLog : public QObject, public RecordSink {
    Q_OBJECT
public:
    explicit CaptureLog(QString folder, QObject* parent = nullptr);

    // The log that frames received at `utc` go to.
    QString PathAt(const QDateTime& utc) const;
    void Take(const TelemetryRecord& record) override;

signals:
    // "<n> bytes has been added to <path>".
    void Written(const QString& status);
    // "could not write <path>: <reason>"; nothing of the entry stays in the log.
    void Failed(const QString& message);

private:
    QString folder_;
};
