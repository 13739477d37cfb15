#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "core/TelemetryRecord.h"
#include "limits/AlarmTracker.h"

// Something the frames tell of themselves.
struct TelemetryEvent {
    enum class Kind { ObcRestart, ModeChange, ReceptionGap };
    Kind kind = Kind::ObcRestart;
    RecordMark at;   // the record that tells it
    QString detail;  // "on-board clock fell back 86400 s", "NOMINAL to SAFE", ...
};

// "obc_restart", "mode_change", "reception_gap".
QString EventKindName(TelemetryEvent::Kind kind);

// The events of the records, in reception order: the on-board computer restarted (its clock
// fell back by more than a minute between two records, or back to near its epoch), the
// operation mode changed, or nothing was received for more than 12 hours (told at the first
// frame after the gap).
class EventDetector {
public:
    static constexpr quint32 FALL_BACK_S = 60;
    static constexpr quint32 NEAR_EPOCH_S = 600;
    static constexpr qint64 GAP_MS = 12LL * 3600 * 1000;

    std::vector<TelemetryEvent> Take(const TelemetryRecord& record) { return Take(record, record.reception.UtcMs()); }
    // With the reception instant read already.
    std::vector<TelemetryEvent> Take(const TelemetryRecord& record, std::optional<qint64> rxMs);

private:
    std::optional<quint32> obcSeconds_;
    std::optional<double> mode_;
    std::optional<qint64> rxMs_;
};
