#pragma once

#include "core/RecordSink.h"
#include "limits/AlarmSink.h"
#include "limits/LimitsSink.h"

// A sink that hears each record's judgement just before the record: an archive's sink on
// an import's thread, which keeps the alarms and events with the records that cause them.
class JudgedSink final : public RecordSink {
public:
    JudgedSink(const FieldLimitSet& limits, RecordSink& records, AlarmSink& judgements) : judge_(limits), records_(records)
    {
        judge_.AddSink(judgements);
    }

    void Take(const TelemetryRecord& record) override
    {
        judge_.Take(record);
        records_.Take(record);
    }

private:
    LimitsSink judge_;
    RecordSink& records_;
};
