#pragma once

#include <array>
#include <vector>

#include <QString>
#include <QStringView>

#include "core/FieldTable.h"

// One decoded beacon. The value texts are views into the decoder's text tables
// (FieldTexts), which live as long as the telemetry state that owns this record.
struct TlmRecord {
    std::array<QStringView, FIELD_COUNT> Values{};
    QString ObcTime;
    QString RxTime;
};

// Records 1..RecordCount() in decoding order, at most MAX_RECORDS. When a record is
// appended to a full store the oldest is dropped: records 2..1000 become 1..999.
class TlmStore {
public:
    static constexpr int MAX_RECORDS = 1000;

    TlmStore();

    int RecordCount() const { return count_; }
    // The index of the new record to fill.
    int AppendRecord();
    // Records beyond the count keep their texts until they are written again.
    void ClearRecords();

    // n in 1..MAX_RECORDS; throws std::out_of_range otherwise.
    TlmRecord& Record(int n);
    const TlmRecord& Record(int n) const;

    // Records dropped to make room since the store was last emptied.
    long long DroppedCount() const { return dropped_; }

private:
    int slotOf(int n) const;

    std::vector<TlmRecord> slots_;
    int first_ = 0;
    int count_ = 0;
    long long dropped_ = 0;
};
