#pragma once

#include <QString>

#include "core/time/Clock.h"

class QTextStream;

// What a run that writes each record as it arrives (--connect) says of records its output
// did not take: the first at once with the reason, then, while records keep failing, again
// at most once a minute with how many were lost; and when a record is written again.
class LostRecordReport {
public:
    static constexpr qint64 REMINDER_MS = 60000;

    // `outputName`: the file, or "standard output".
    LostRecordReport(QString outputName, QTextStream& err, Clock& clock = Clock::System());

    void Written();
    void Lost(const QString& why);
    qint64 LostCount() const { return lost_; }
    // At the end of the run: how many records were lost, if any were.
    void TellTotal();

private:
    QString name_;
    QTextStream& err_;
    Clock& clock_;
    qint64 lost_ = 0;
    bool failing_ = false;
    qint64 toldMs_ = 0;
};
