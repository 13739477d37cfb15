#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

#include "core/TelemetryRecord.h"

class RecordSink;

// How far a source has come (done of total, in its own units; total 0 when unknown); the
// answer says whether it may go on.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// The one way from a source to the sinks: each frame a source receives comes here with its
// reception, is decoded once when it is a beacon, and the record goes to every sink in the
// order they were added. A reception stays with the frames that follow until a new one
// comes, from frame to frame and file to file, as a KISS log's timestamps do.
class RecordPipeline {
public:
    explicit RecordPipeline(Reception carried = {});

    void AddSink(RecordSink& sink);
    void RemoveSink(RecordSink& sink);

    // The reception of the frames that follow.
    void Receive(Reception reception) { carried_ = std::move(reception); }
    // A frame as received (the AX.25 frame, without a KISS command byte), with the reception
    // carried forward; true when it was a beacon and went to the sinks. `asReceived`: the
    // frame as a live stream brought it, for the capture log.
    bool Frame(QByteArrayView frame, const QByteArray& asReceived = {});
    bool Frame(QByteArrayView frame, Reception reception, const QByteArray& asReceived = {});

    const Reception& Carried() const { return carried_; }

private:
    std::vector<RecordSink*> sinks_;
    Reception carried_;
};
