#pragma once

#include <array>
#include <span>
#include <vector>

#include <QObject>

#include "core/OwnedThread.h"
#include "orbit/Eclipses.h"
#include "orbit/ReceptionOrbit.h"
#include "ui/history/HistoryRanges.h"
#include "ui/history/OrbitFields.h"

// The orbit as the history window shows it: the eclipses over the range, and the orbit fields'
// values at each record's instant. A year of either takes far longer than a paint, so they
// are worked out off the window's thread whenever the orbit, the range or the records change,
// and a paint only reads what was worked out; Ready tells when more is.
class HistoryOrbit : public QObject {
    Q_OBJECT
public:
    using Values = std::array<std::vector<double>, ORBIT_FIELD_COUNT>;

    explicit HistoryOrbit(QObject* parent = nullptr);

    // Everything worked out again for another orbit or station.
    void SetContext(const OrbitContext& context);
    // The range whose eclipses are wanted.
    void SetRange(TimeSpan range);
    // The records' instants, as they are from `fromMs` on; the values before it stay.
    void SetTimes(std::span<const qint64> times, qint64 fromMs);

    const OrbitContext& Context() const { return context_; }
    bool Known() const { return context_.orbit != nullptr; }
    // The eclipses over the range last worked out, in order.
    const std::vector<Eclipse>& Eclipses() const { return eclipses_; }
    // Per orbit field a value per record: whole, or empty while they are being worked out.
    const Values& FieldValues() const { return values_[0].size() == times_.size() ? values_ : none_; }
    bool IsWorking() const { return eclipsesWorking_ || valuesWorking_; }

signals:
    void Ready();

private:
    void workOutEclipses();
    void workOutValues();

    OrbitContext context_;
    TimeSpan range_;
    std::vector<qint64> times_;
    std::optional<TimeSpan> eclipsesOf_;  // the span `eclipses_` cover, the range and a margin
    std::vector<Eclipse> eclipses_;
    Values values_;  // for the first `values_[0].size()` records
    Values none_;
    bool eclipsesWorking_ = false;
    bool valuesWorking_ = false;
    // Last: they end before anything their jobs use.
    OwnedThread eclipseThread_;
    OwnedThread valuesThread_;
};
