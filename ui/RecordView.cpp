#include "ui/RecordView.h"

#include <QLabel>
#include <QLineEdit>

#include "core/FieldDisplay.h"
#include "core/Telemetry.h"
#include "ui/FieldGrid.h"
#include "ui/RecordScrollBar.h"

RecordView::RecordView(const Telemetry& telemetry, FieldGrid& grid, QLabel& obcTime,
                       QLabel& rxTime, QLineEdit& position, RecordScrollBar& scrollBar)
    : telemetry_(telemetry), grid_(grid), obcTime_(obcTime), rxTime_(rxTime),
      position_(position), scrollBar_(scrollBar)
{
}

void RecordView::ShowRecord(int n)
{
    if (n < 1 || n > telemetry_.Store.RecordCount())
        return;
    const TlmRecord& record = telemetry_.Store.Record(n);

    // A value without a text of its own leaves the box as it was.
    for (int i = 0; i < FIELD_COUNT; ++i) {
        if (const std::optional<QString> text = FieldDisplayText(i, record.Values[i], telemetry_.Locale))
            grid_.ValueBox(i)->setText(*text);
    }
    obcTime_.setText(QStringLiteral("OBC Time: ") + record.ObcTime);
    rxTime_.setText(QStringLiteral("RX Time: ") + record.RxTime);
}

void RecordView::Clear()
{
    grid_.ClearValues();
    obcTime_.clear();
    rxTime_.clear();
}

void RecordView::ShowPosition()
{
    position_.setText(QStringLiteral("#%1 / %2").arg(scrollBar_.value()).arg(scrollBar_.Max()));
}

void RecordView::ShowRecordAtScrollBar()
{
    ShowPosition();
    if (scrollBar_.Max() > 0)
        ShowRecord(scrollBar_.value());
}
