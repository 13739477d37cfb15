#include "core/TlmStore.h"

#include <stdexcept>
#include <string>

TlmStore::TlmStore() : slots_(MAX_RECORDS) {}

int TlmStore::AppendRecord()
{
    if (count_ < MAX_RECORDS)
        return ++count_;
    first_ = (first_ + 1) % MAX_RECORDS;
    ++dropped_;
    return count_;
}

void TlmStore::ClearRecords()
{
    count_ = 0;
    dropped_ = 0;
}

int TlmStore::slotOf(int n) const
{
    if (n < 1 || n > MAX_RECORDS)
        throw std::out_of_range("record " + std::to_string(n) + " outside 1.."
                                + std::to_string(MAX_RECORDS));
    return (first_ + n - 1) % MAX_RECORDS;
}

TlmRecord& TlmStore::Record(int n)
{
    return slots_[slotOf(n)];
}

const TlmRecord& TlmStore::Record(int n) const
{
    return slots_[slotOf(n)];
}
