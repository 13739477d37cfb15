/*
 * Keeps the latest reception and makes each frame of beacon length into a record that goes to
 * every sink.
 */
#include "core/RecordPipeline.h"

#include <algorithm>

#include "core/RecordSink.h"

RecordPipeline::RecordPipeline(Reception carried) : carried_(std::move(carried)) {}

void RecordPipeline::AddSink(RecordSink& sink)
{
    sinks_.push_back(&sink);
}

void RecordPipeline::RemoveSink(RecordSink& sink)
{
    // std::erase removes every entry for this sink, including a sink that was added twice.
    std::erase(sinks_, &sink);
}

bool RecordPipeline::Frame(QByteArrayView frame, Reception reception, const QByteArray& asReceived)
{
    // The reception is stored even when the frame is then rejected, so it still applies to the
    // frames that follow.
    carried_ = std::move(reception);
    return Frame(frame, asReceived);
}

bool RecordPipeline::Frame(QByteArrayView frame, const QByteArray& asReceived)
{
    // Length is the only check: a frame of any other size is dropped, and no sink sees it.
    if (frame.size() != BeaconFormat::FRAME_LENGTH)
        return false;
    TelemetryRecord record;
    std::copy(frame.begin(), frame.end(), record.frame.begin());
    record.reception = carried_;
    record.asReceived = asReceived;
    // Every sink receives the same record by const reference, in the order the sinks were added.
    for (RecordSink* sink : sinks_)
        sink->Take(record);
    return true;
}
