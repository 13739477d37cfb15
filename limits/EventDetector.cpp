/*
 * Turns each record, taken in order, into the events it tells, by comparing it with the on-board
 * clock, operation mode and reception instant kept from the record before. Take checks in turn for
 * a reception gap, a clock that fell back and a changed mode. It stamps any events with the
 * record's mark and then stores the record's values for the next call. The first record only sets
 * these values, so it never yields an event.
 */
#include "limits/EventDetector.h"

#include "core/BeaconFormat.h"

namespace {

constexpr int OPERATION_MODE = 0;

// Gives the operation mode's word from the beacon format's list, or the number itself where the
// value indexes past the list.
QString modeWord(double value)
{
    const auto words = BeaconFormat::FIELDS[OPERATION_MODE].words;
    const auto index = static_cast<std::size_t>(value);
    return index < words.size() ? QString::fromLatin1(words[index].data(), static_cast<qsizetype>(words[index].size()))
                                : QString::number(value);
}

// Counts whole minutes, truncated, and pads them to two digits; for example 45,300,000 ms is 755
// min, shown "12 h 35 min".
QString duration(qint64 ms)
{
    const qint64 minutes = ms / 60000;
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString EventKindName(TelemetryEvent::Kind kind)
{
    // Listed in the order of Kind and indexed by its value, so each new kind needs its name in the
    // same place.
    static const char* const NAMES[] = {"obc_restart", "mode_change", "reception_gap"};
    return QLatin1String(NAMES[static_cast<int>(kind)]);
}

std::vector<TelemetryEvent> EventDetector::Take(const TelemetryRecord& record, std::optional<qint64> rxMs)
{
    std::vector<TelemetryEvent> events;
    const quint32 obc = ObcSeconds(record);
    const double mode = FieldValue(OPERATION_MODE, record);
    // Judged only where both this instant and a remembered one exist, and only when strictly
    // longer than GAP_MS.
    if (rxMs_ && rxMs && *rxMs - *rxMs_ > GAP_MS)
        events.push_back({TelemetryEvent::Kind::ReceptionGap, {}, QStringLiteral("nothing received for %1").arg(duration(*rxMs - *rxMs_))});
    // The clock must go backwards, and either by more than FALL_BACK_S or to below NEAR_EPOCH_S;
    // for example 620 then 590 falls only 30 s but lands under 600, so it counts.
    if (obcSeconds_ && obc < *obcSeconds_ && (*obcSeconds_ - obc > FALL_BACK_S || obc < NEAR_EPOCH_S))
        events.push_back({TelemetryEvent::Kind::ObcRestart, {}, QStringLiteral("on-board clock fell back %1 s").arg(*obcSeconds_ - obc)});
    if (mode_ && mode != *mode_)
        events.push_back({TelemetryEvent::Kind::ModeChange, {}, QStringLiteral("%1 to %2").arg(modeWord(*mode_), modeWord(mode))});
    // Read whole only for a record that tells something: most tell nothing.
    if (!events.empty()) {
        const RecordMark mark = RecordMark::Of(record, rxMs);
        for (TelemetryEvent& event : events)
            event.at = mark;
    }
    // Stored after every record, whether or not it told anything.
    obcSeconds_ = obc;
    mode_ = mode;
    // A record without a reception instant keeps the last one, so a gap is measured back to the
    // last record that had one.
    if (rxMs)
        rxMs_ = rxMs;
    return events;
}
