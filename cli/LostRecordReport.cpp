/*
 * Counts the records a run's output did not take and tells of them. It tells the first failure at
 * once, reminds at most every REMINDER_MS while failures go on, tells the first success after a
 * failure, and gives the total at the end.
 */
#include "cli/LostRecordReport.h"

#include <QTextStream>

LostRecordReport::LostRecordReport(QString outputName, QTextStream& err, Clock& clock)
    : name_(std::move(outputName)), err_(err), clock_(clock)
{
}

void LostRecordReport::Written()
{
    if (!failing_)
        return;
    // Only the first success after a failure speaks.
    failing_ = false;
    err_ << "vornak-decode: writing " << name_ << " again; " << lost_ << " records lost so far" << Qt::endl;
}

void LostRecordReport::Lost(const QString& why)
{
    ++lost_;
    const qint64 now = clock_.SteadyMs();
    // For example, failures at 0, 30 and 61 s are told at 0, pass silently at 30 (the early return
    // leaves toldMs_ as it was), and are reminded at 61.
    if (!failing_)
        err_ << "vornak-decode: cannot write " << name_ << ": " << why
             << "; the record is lost, and each new one is tried again" << Qt::endl;
    else if (now - toldMs_ >= REMINDER_MS)
        err_ << "vornak-decode: still cannot write " << name_ << ": " << why << "; " << lost_
             << " records lost so far" << Qt::endl;
    else
        return;
    failing_ = true;
    toldMs_ = now;
}

void LostRecordReport::TellTotal()
{
    if (lost_ > 0)
        err_ << "vornak-decode: " << lost_ << " records could not be written to " << name_ << Qt::endl;
}
