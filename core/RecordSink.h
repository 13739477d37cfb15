#pragma once

struct TelemetryRecord;

// Where decoded records go: the store and the window, the table and JSON Lines writers,
// the share queue, the capture log, the archive. Each takes every record the pipeline
// hands it, in the order decoded.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Take(const TelemetryRecord& record) = 0;
};
