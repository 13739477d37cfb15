/*
 * Checks TlmStore as a bounded, ordered list of records. Records are read back by number from 1 in
 * the order taken. A full store drops its oldest record and counts each drop. ClearRecords resets
 * both the records and that count. Append passes another store's records through the same limit.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/TlmStore.h"

namespace {

// Marks each record by its reception text, so that order and drops can be read back as strings.
void takeTagged(TlmStore& store, int tag)
{
    TelemetryRecord record;
    record.reception.text = QString::number(tag);
    store.Take(record);
}

QStringList tagsOf(const TlmStore& store)
{
    QStringList tags;
    for (int n = 1; n <= store.RecordCount(); ++n)
        tags << store.Record(n).reception.text;
    return tags;
}

TEST(TlmStore, StartsEmptyAndTakesInOrder)
{
    TlmStore store;
    EXPECT_EQ(store.RecordCount(), 0);
    takeTagged(store, 7);
    takeTagged(store, 8);
    EXPECT_EQ(tagsOf(store), QStringList({"7", "8"}));
    store.ClearRecords();
    EXPECT_EQ(store.RecordCount(), 0);
    takeTagged(store, 9);
    EXPECT_EQ(tagsOf(store), QStringList({"9"}));
}

TEST(TlmStore, FullStoreDropsTheOldestRecord)
{
    TlmStore store;
    // With MAX_RECORDS + 5 records taken, the first five are pushed out. Record 1 is then tag 6
    // and the last record is the newest, tag 1005.
    for (int tag = 1; tag <= TlmStore::MAX_RECORDS + 5; ++tag)
        takeTagged(store, tag);
    EXPECT_EQ(store.RecordCount(), TlmStore::MAX_RECORDS);
    EXPECT_EQ(store.DroppedCount(), 5);
    EXPECT_EQ(store.Record(1).reception.text, QStringLiteral("6"));
    EXPECT_EQ(store.Record(TlmStore::MAX_RECORDS).reception.text, QStringLiteral("1005"));

    store.ClearRecords();
    EXPECT_EQ(store.DroppedCount(), 0);
    takeTagged(store, 2000);
    EXPECT_EQ(tagsOf(store), QStringList({"2000"}));
}

// The records of a second store follow as if they had come here: the newest stay.
TEST(TlmStore, AnotherStoresRecordsFollowItsOwn)
{
    TlmStore imported;
    // After MAX_RECORDS + 2 records, tags 1 and 2 are already dropped. Appending two more drops 3
    // and 4, so 4 drops in all and tag 5 comes first.
    for (int tag = 1; tag <= TlmStore::MAX_RECORDS + 2; ++tag)
        takeTagged(imported, tag);
    TlmStore live;
    takeTagged(live, 5000);
    takeTagged(live, 5001);
    imported.Append(live);
    EXPECT_EQ(imported.RecordCount(), TlmStore::MAX_RECORDS);
    EXPECT_EQ(imported.DroppedCount(), 4);
    EXPECT_EQ(imported.Record(1).reception.text, QStringLiteral("5"));
    EXPECT_EQ(imported.Record(TlmStore::MAX_RECORDS).reception.text, QStringLiteral("5001"));
}

TEST(TlmStore, RecordsOutsideTheStoreThrow)
{
    TlmStore store;
    takeTagged(store, 1);
    // Record numbers run from 1 to RecordCount, so both 0 and one past the count throw.
    EXPECT_THROW(store.Record(0), std::out_of_range);
    EXPECT_THROW(store.Record(2), std::out_of_range);
}

} // namespace
