#pragma once

#include "core/RecordSink.h"

class LostRecordReport;
class RecordWriter;

// Every record written out on its own as soon as it comes, so that it is seen at once; one
// the output does not take is lost alone and told to the report, and the next is tried all
// the same.
class RecordByRecord final : public RecordSink {
public:
    RecordByRecord(RecordWriter& writer, LostRecordReport& report) : writer_(writer), report_(report) {}

    void Take(const TelemetryRecord& record) override;

private:
    RecordWriter& writer_;
    LostRecordReport& report_;
};
