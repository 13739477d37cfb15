/*
 * Fills the field grid and the time and orbit labels from one record of the store, using the field
 * texts and the optional judge and orbit callbacks. ShowRecordAtScrollBar ties this to the scroll
 * bar's value and Max().
 */
#include "ui/RecordView.h"

#include <QLabel>
#include <QLineEdit>

#include "core/FieldTexts.h"
#include "core/TlmStore.h"
#include "ui/FieldGrid.h"
#include "ui/RecordScrollBar.h"

RecordView::RecordView(const TlmStore& store, const FieldTexts& texts, FieldGrid& grid, QLabel& obcTime,
                       QLabel& rxTime, QLabel& orbit, QLineEdit& position, RecordScrollBar& scrollBar)
    : store_(store), texts_(texts), grid_(grid), obcTime_(obcTime), rxTime_(rxTime), orbit_(orbit),
      position_(position), scrollBar_(scrollBar)
{
}

void RecordView::ShowRecord(int n)
{
    // n counts from 1, as the scroll bar does.
    if (n < 1 || n > store_.RecordCount())
        return;
    const TelemetryRecord& record = store_.Record(n);

    // A value without a text of its own leaves the box as it was.
    for (int i = 0; i < FIELD_COUNT; ++i) {
        if (const std::optional<QString> text = texts_.Display(i, record))
            grid_.ValueBox(i)->setText(*text);
        // Without a judge, every field gets a default-constructed ShownJudgement.
        const ShownJudgement shown = judge_ ? judge_(i, record) : ShownJudgement{};
        grid_.ShowJudgement(i, shown.severity, shown.tip);
    }
    obcTime_.setText(QStringLiteral("OBC Time: ") + ObcTimeText(record, texts_.Locale()));
    rxTime_.setText(QStringLiteral("RX Time: ") + record.reception.text);
    // Without an orbit description, the orbit label is emptied.
    orbit_.setText(describeOrbit_ ? describeOrbit_(record.reception) : QString());
}

void RecordView::Clear()
{
    grid_.ClearValues();
    obcTime_.clear();
    rxTime_.clear();
    orbit_.clear();
}

void RecordView::ShowPosition()
{
    position_.setText(QStringLiteral("#%1 / %2").arg(scrollBar_.value()).arg(scrollBar_.Max()));
}

void RecordView::ShowRecordAtScrollBar()
{
    ShowPosition();
    // Max() is 0 for an empty store while value() still reads 1, so the record lookup is skipped
    // then and only the position text changes.
    if (scrollBar_.Max() > 0)
        ShowRecord(scrollBar_.value());
}
