#pragma once

#include <functional>

#include "ui/WindowJudgement.h"

class FieldGrid;
class FieldTexts;
class QLabel;
class QLineEdit;
class RecordScrollBar;
class TlmStore;

// Shows one stored record in the field grid, by each field's display class and as its limits
// judge it, with its on-board clock and reception times, where the satellite was then, and
// the position "#n / max".
class RecordView {
public:
    RecordView(const TlmStore& store, const FieldTexts& texts, FieldGrid& grid, QLabel& obcTime, QLabel& rxTime,
               QLabel& orbit, QLineEdit& position, RecordScrollBar& scrollBar);

    // How a field's value box shows a record's value beyond a limit.
    using Judge = std::function<ShownJudgement(int field, const TelemetryRecord& record)>;
    void SetJudge(Judge judge) { judge_ = std::move(judge); }
    // Where the satellite was at a reception, shown beside its time.
    using OrbitDescription = std::function<QString(const Reception& reception)>;
    void SetOrbitDescription(OrbitDescription describe) { describeOrbit_ = std::move(describe); }

    // Record n of the store; a position beyond the stored records changes nothing.
    void ShowRecord(int n);
    // Empty value boxes and time labels: the store has been emptied.
    void Clear();
    // The scroll bar moved (or a caller wants the view refreshed): position text, then the record.
    void ShowRecordAtScrollBar();
    void ShowPosition();

private:
    const TlmStore& store_;
    const FieldTexts& texts_;
    FieldGrid& grid_;
    QLabel& obcTime_;
    QLabel& rxTime_;
    QLabel& orbit_;
    QLineEdit& position_;
    RecordScrollBar& scrollBar_;
    Judge judge_;
    OrbitDescription describeOrbit_;
};
