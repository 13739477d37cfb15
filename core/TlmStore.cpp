/*
 * Keeps records in a ring of MAX_RECORDS slots that is allocated once. first_ is the slot of the
 * oldest record and count_ the number of records kept; record n lives at slot (first_ + n - 1)
 * modulo MAX_RECORDS.
 */
#include "core/TlmStore.h"

#include <stdexcept>
#include <string>

TlmStore::TlmStore() : slots_(MAX_RECORDS) {}

void TlmStore::Take(const TelemetryRecord& record)
{
    if (count_ < MAX_RECORDS) {
        // With room left the record goes after the newest: first_ 998 and count_ 5 give slot 3.
        slots_[static_cast<std::size_t>((first_ + count_++) % MAX_RECORDS)] = record;
        return;
    }
    // When full, the oldest slot is overwritten and first_ moves on, so the old record 2 becomes
    // record 1.
    slots_[static_cast<std::size_t>(first_)] = record;
    first_ = (first_ + 1) % MAX_RECORDS;
    ++dropped_;
}

void TlmStore::ClearRecords()
{
    // The slots keep their contents but cannot be reached through Record; first_ can stay where it
    // is because every index is taken modulo the size.
    count_ = 0;
    dropped_ = 0;
}

void TlmStore::Append(const TlmStore& newer)
{
    // Drops counted in newer are added here, along with any that Take causes as this store fills
    // up.
    dropped_ += newer.dropped_;
    for (int n = 1; n <= newer.RecordCount(); ++n)
        Take(newer.Record(n));
}

const TelemetryRecord& TlmStore::Record(int n) const
{
    if (n < 1 || n > count_)
        throw std::out_of_range("record " + std::to_string(n) + " outside 1.." + std::to_string(count_));
    return slots_[static_cast<std::size_t>((first_ + n - 1) % MAX_RECORDS)];
}
