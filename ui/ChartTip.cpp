#include "ui/ChartTip.h"

#include "core/FieldDisplay.h"
#include "core/FieldTable.h"
#include "core/Telemetry.h"

QString ChartTipText(const Telemetry& telemetry, int n, std::span<const int> fields)
{
    const TlmStore& store = telemetry.Store;
    if (n < 1 || n > store.RecordCount())
        return {};
    const TlmRecord& record = store.Record(n);
    QString text = QStringLiteral("#%1 / %2\n%3").arg(n).arg(store.RecordCount()).arg(record.RxTime);
    for (const int field : fields) {
        const QString stored = record.Values[field].toString();
        const std::optional<QString> shown = FieldDisplayText(field, stored, telemetry.Locale);
        QString value = shown.value_or(stored);
        if (!FieldTable[field].words.empty() && shown)
            value += QStringLiteral(" (%1)").arg(stored);
        const QString unit = FieldUnit(field);
        text += QStringLiteral("\n%1: %2").arg(FieldCaption(field), unit.isEmpty() ? value : value + u' ' + unit);
    }
    return text;
}
