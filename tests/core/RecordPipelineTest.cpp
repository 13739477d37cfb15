#include <gtest/gtest.h>

#include "core/RecordPipeline.h"
#include "support/Beacons.h"
#include "support/RecordingSink.h"

namespace {

// Only a frame of a beacon's length becomes a record; it goes to every sink, in the order
// they were added.
TEST(RecordPipeline, DecodesBeaconsOnceForEverySink)
{
    RecordPipeline pipeline;
    RecordingSink first;
    RecordingSink second;
    pipeline.AddSink(first);
    pipeline.AddSink(second);
    const QByteArray beacon = beaconBytes(makeBeacon({{37, 101}}));
    EXPECT_FALSE(pipeline.Frame(beacon.first(57)));
    EXPECT_FALSE(pipeline.Frame(beacon + 'x'));
    EXPECT_FALSE(pipeline.Frame({}));
    EXPECT_TRUE(pipeline.Frame(beacon));
    ASSERT_EQ(first.records.size(), 1u);
    ASSERT_EQ(second.records.size(), 1u);
    EXPECT_EQ(first.records[0].frame, makeBeacon({{37, 101}}));
    EXPECT_TRUE(first.records[0].asReceived.isEmpty());

    pipeline.RemoveSink(first);
    pipeline.Frame(beacon, QByteArray("as it came"));
    EXPECT_EQ(first.records.size(), 1u);
    EXPECT_EQ(second.records.back().asReceived, QByteArray("as it came"));
}

// A reception stays with the frames that follow until another comes, also into a new
// pipeline that is handed it.
TEST(RecordPipeline, CarriesTheReceptionForward)
{
    RecordingSink sink;
    RecordPipeline pipeline;
    pipeline.AddSink(sink);
    const QByteArray beacon = beaconBytes(makeBeacon());
    pipeline.Frame(beacon);
    pipeline.Receive(Reception(QStringLiteral("first"), 1000));
    pipeline.Frame(beacon);
    pipeline.Frame(beacon.first(10));
    pipeline.Frame(beacon);
    pipeline.Frame(beacon, Reception(QStringLiteral("second")));
    pipeline.Frame(beacon);

    RecordPipeline next(pipeline.Carried());
    next.AddSink(sink);
    next.Frame(beacon);
    EXPECT_EQ(sink.Times(), QStringList({"", "first", "first", "second", "second", "second"}));
    EXPECT_EQ(sink.records[1].reception.utcMs, 1000);
    EXPECT_EQ(sink.records[3].reception.utcMs, std::nullopt);
}

} // namespace
