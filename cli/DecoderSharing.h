#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QTimer>

#include "sharing/RunningSharing.h"

struct DecodeArguments;
class QTextStream;
class Telemetry;

// Sharing for vornak-decode: the station's settings from conf.ini, the queue in the
// program's data folder, and the state on standard error every minute and at the end.
class DecoderSharing : public QObject {
public:
    // Sharing for this run when it shares (--share, or with --connect SHARE=YES in the
    // --config file); none when it does not, or, with the reason on `err`, when it cannot start.
    static std::unique_ptr<DecoderSharing> Start(const DecodeArguments& arguments, QTextStream& err);

    ~DecoderSharing() override;

    // The beacon just decoded from a file: its frame and the reception time the file gave;
    // one without a reception time that can be read is counted, not shared.
    void SubmitRecorded(const Telemetry& telemetry);
    SidsSharer& Sharer() { return *running_.sharer; }
    // Runs the event loop until every frame is shared or `seconds` have passed; false when
    // frames are left (they stay in the queue for the next run).
    bool WaitUntilShared(int seconds);

private:
    DecoderSharing(RunningSharing running, QTextStream& err);
    void report();

    RunningSharing running_;
    QTextStream& err_;
    QTimer reports_;
    qint64 withoutTime_ = 0;
};
