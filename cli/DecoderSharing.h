#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/time/Clock.h"
#include "sharing/RunningSharing.h"

struct DecodeArguments;
struct ProgramPlaces;
class QTextStream;

// Sharing for vornak-decode: the station's settings from conf.ini, the queue in the
// program's data folder, and the state on standard error every minute and at the end.
// Sharing that cannot start says why at once and then every minute.
class DecoderSharing : public QObject {
public:
    static constexpr qint64 REPORT_INTERVAL_MS = 60000;

    // Sharing for this run when it shares (--share, or with --connect SHARE=YES in the
    // --config file), with the settings and the queue of `places`; none when it does not.
    static std::unique_ptr<DecoderSharing> Start(const DecodeArguments& arguments, const ProgramPlaces& places,
                                                 QTextStream& err, Clock& clock = Clock::System());

    ~DecoderSharing() override;

    // False when sharing could not start; then nothing is shared.
    bool IsRunning() const { return running_.has_value(); }
    // The sink that shares every record it takes, with the reception time its source gave;
    // one without a reception time that can be read is counted, not shared.
    SidsSharer& Sharer() { return *running_->sharer; }
    // Runs the event loop until every frame is shared or `seconds` have passed; false when
    // frames are left (they stay in the queue for the next run).
    bool WaitUntilShared(qint64 seconds);

private:
    DecoderSharing(std::optional<RunningSharing> running, QString notStarted, QTextStream& err, Clock& clock);
    void report();

    std::optional<RunningSharing> running_;
    QString notStarted_;  // why sharing could not start
    QTextStream& err_;
    Clock& clock_;
    std::unique_ptr<ClockTimer> reports_;
};
