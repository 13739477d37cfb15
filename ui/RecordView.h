#pragma once

class FieldGrid;
class FieldTexts;
class QLabel;
class QLineEdit;
class RecordScrollBar;
class TlmStore;

// Shows one stored record in the field grid, by each field's display class, with its
// on-board clock and reception times, and the position "#n / max".
class RecordView {
public:
    RecordView(const TlmStore& store, const FieldTexts& texts, FieldGrid& grid, QLabel& obcTime, QLabel& rxTime,
               QLineEdit& position, RecordScrollBar& scrollBar);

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
    QLineEdit& position_;
    RecordScrollBar& scrollBar_;
};
