#include <gtest/gtest.h>

#include <stdexcept>

#include "core/TlmStore.h"

namespace {

void appendTagged(TlmStore& store, int tag)
{
    const int n = store.AppendRecord();
    store.Record(n).RxTime = QString::number(tag);
}

TEST(TlmStore, StartsEmptyAndAppendsInOrder)
{
    TlmStore store;
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.AppendRecord(), 1);
    EXPECT_EQ(store.AppendRecord(), 2);
    EXPECT_EQ(store.RecordCount(), 2);
    EXPECT_TRUE(store.Record(1000).RxTime.isEmpty());
}

TEST(TlmStore, ClearKeepsTheTextsUntilOverwritten)
{
    TlmStore store;
    appendTagged(store, 7);
    appendTagged(store, 8);
    store.ClearRecords();
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.Record(2).RxTime, QStringLiteral("8"));
    appendTagged(store, 9);
    EXPECT_EQ(store.RecordCount(), 1);
    EXPECT_EQ(store.Record(1).RxTime, QStringLiteral("9"));
}

TEST(TlmStore, FullStoreDropsTheOldestRecord)
{
    TlmStore store;
    for (int tag = 1; tag <= TlmStore::MAX_RECORDS + 5; ++tag)
        appendTagged(store, tag);
    EXPECT_EQ(store.RecordCount(), TlmStore::MAX_RECORDS);
    EXPECT_EQ(store.DroppedCount(), 5);
    EXPECT_EQ(store.Record(1).RxTime, QStringLiteral("6"));
    EXPECT_EQ(store.Record(TlmStore::MAX_RECORDS).RxTime, QStringLiteral("1005"));

    store.ClearRecords();
    EXPECT_EQ(store.DroppedCount(), 0);
    appendTagged(store, 2000);
    EXPECT_EQ(store.Record(1).RxTime, QStringLiteral("2000"));
    EXPECT_EQ(store.Record(2).RxTime, QStringLiteral("7"));
}

TEST(TlmStore, RecordsOutsideTheStoreThrow)
{
    TlmStore store;
    EXPECT_THROW(store.Record(0), std::out_of_range);
    EXPECT_THROW(store.Record(TlmStore::MAX_RECORDS + 1), std::out_of_range);
}

} // namespace
