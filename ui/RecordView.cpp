#include "ui/RecordView.h"

#include <QLabel>
#include <QLineEdit>

#include "core/Telemetry.h"
#include "ui/FieldGrid.h"
#include "ui/RecordScrollBar.h"

namespace {

// The words of the fields that show a word for a small number; none for other numbers.
const QString* wordFor(DisplayClass display, double value)
{
    static const QString modes[] = {QStringLiteral("SAFE"), QStringLiteral("INIT"),
                                    QStringLiteral("NOMINAL"), QStringLiteral("RECOVERY")};
    static const QString switches[] = {QStringLiteral("OFF"), QStringLiteral("ON")};
    static const QString errors[] = {QStringLiteral("NO"), QStringLiteral("ERROR")};
    const auto pick = [value](const auto& words) -> const QString* {
        for (std::size_t i = 0; i < std::size(words); ++i) {
            if (value == static_cast<double>(i))
                return &words[i];
        }
        return nullptr;
    };
    switch (display) {
    case DisplayClass::Mode: return pick(modes);
    case DisplayClass::Switch: return pick(switches);
    case DisplayClass::ErrorFlag: return pick(errors);
    case DisplayClass::Measurement: break;
    }
    return nullptr;
}

} // namespace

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

    const LocaleText& locale = telemetry_.Locale;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        const std::optional<double> value = locale.ParseNumber(record.Values[i]);
        if (!value)
            continue;
        const DisplayClass display = FieldTable[i].display;
        if (display == DisplayClass::Measurement) {
            grid_.Text1(i)->setText(locale.FixedTwoDecimals(*value));
        } else if (const QString* word = wordFor(display, *value)) {
            grid_.Text1(i)->setText(*word);
        }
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

void RecordView::HScroll1_Change()
{
    ShowPosition();
    if (scrollBar_.Max() > 0)
        ShowRecord(scrollBar_.value());
}
