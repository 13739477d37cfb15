#pragma once

#include <vector>

#include "core/RecordSink.h"
#include "core/TelemetryRecord.h"

// Records 1..RecordCount() in the order they came, at most MAX_RECORDS. When a record is
// added to a full store the oldest is dropped: records 2..1000 become 1..999.
class TlmStore final : public RecordSink {
public:
    static constexpr int MAX_RECORDS = 1000;

    TlmStore();

    int RecordCount() const { return count_; }
    void Take(const TelemetryRecord& record) override;
    void ClearRecords();
    // Adds the records of `newer` after these, as if they had come here.
    void Append(const TlmStore& newer);

    // n in 1..RecordCount(); throws std::out_of_range otherwise.
    const TelemetryRecord& Record(int n) const;

    // Records dropped to make room since the store was last emptied.
    long long DroppedCount() const { return dropped_; }

private:
    std::vector<TelemetryRecord> slots_;
    int first_ = 0;
    int count_ = 0;
    long long dropped_ = 0;
};
