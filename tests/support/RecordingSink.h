#pragma once

#include <vector>

#include <QStringList>

#include "core/RecordSink.h"
#include "core/TelemetryRecord.h"

// Keeps every record a pipeline hands it, in order.
class RecordingSink final : public RecordSink {
public:
    void Take(const TelemetryRecord& record) override { records.push_back(record); }

    // The reception texts of the records, in order.
    QStringList Times() const
    {
        QStringList times;
        for (const TelemetryRecord& record : records)
            times << record.reception.text;
        return times;
    }

    std::vector<TelemetryRecord> records;
};
