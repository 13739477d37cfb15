/*
 * Hands each record to the writer, flushes it at once, and reports it to the report as written or
 * lost.
 */
#include "cli/RecordByRecord.h"

#include "cli/LostRecordReport.h"
#include "export/RecordWriter.h"

void RecordByRecord::Take(const TelemetryRecord& record)
{
    writer_.Take(record);
    const QString why = writer_.Flush();
    if (why.isEmpty())
        report_.Written();
    else
        report_.Lost(why);
}
