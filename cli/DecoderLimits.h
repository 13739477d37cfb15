#pragma once

#include <memory>

#include <QFile>
#include <QString>

#include "limits/AlarmLines.h"
#include "limits/LimitsFile.h"
#include "limits/LimitsSink.h"

struct DecodeArguments;
struct ProgramPlaces;
class QTextStream;

// Limits for vornak-decode: every record judged against the limits file (--limits, or
// the settings' LIMITS, or vornak-limits.ini beside conf.ini, made with the defaults where
// there is none), every alarm change and event written to --alarms as it comes, and red
// alarms marked for --fail-on-alarm. A line of the file that cannot be used is named on
// standard error, once.
class DecoderLimits final : public AlarmSink {
public:
    static constexpr int RED_ALARM_STATUS = 4;

    // None when the run judges nothing: neither --limits, --alarms nor --fail-on-alarm.
    // `appending`: --alarms FILE is added to (following a server) rather than replaced.
    static std::unique_ptr<DecoderLimits> Start(const DecodeArguments& arguments, const ProgramPlaces& places, bool appending,
                                                QTextStream& err);

    // The limits --limits names, or the settings' (made with the defaults where there is
    // none); every line that cannot be used is told.
    static Limits Read(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err);

    // The pipeline's sink; added before the archive's, which keeps what it tells.
    LimitsSink& Sink() { return sink_; }
    // False, having said why, when --alarms could not be opened.
    bool IsReady() const { return ready_; }
    // The run's status with the alarms': 4 with --fail-on-alarm once a red alarm started,
    // whatever else happened; `status` otherwise. A line --alarms could not take is told.
    int Finish(int status);

    void Alarm(const AlarmChange& change) override;
    void Event(const TelemetryEvent&) override {}

private:
    DecoderLimits(const Limits& limits, bool failOnAlarm, QTextStream& err);

    LimitsSink sink_;
    QFile alarmsFile_;
    std::unique_ptr<AlarmLineWriter> lines_;
    bool failOnAlarm_;
    bool sawRed_ = false;
    bool ready_ = true;
    QTextStream& err_;
};
