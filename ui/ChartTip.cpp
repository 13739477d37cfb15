/*
 * Builds the chart's tip text for one stored record. ChartTipText checks the record number, then
 * writes the record's position and reception time. ChartTipValues then adds one line per charted
 * field, taken from the shared field texts.
 */
#include "ui/ChartTip.h"

#include "core/FieldTexts.h"
#include "core/TlmStore.h"

QString ChartTipText(const TlmStore& store, const FieldTexts& texts, int n, std::span<const int> fields)
{
    // Record numbers run from 1 to RecordCount. Any number outside that range gives an empty tip,
    // and so does every number when the store is empty.
    if (n < 1 || n > store.RecordCount())
        return {};
    const TelemetryRecord& record = store.Record(n);
    QString text = QStringLiteral("#%1 / %2\n%3").arg(n).arg(store.RecordCount()).arg(record.reception.text);
    text += ChartTipValues(texts, record, fields);
    return text;
}

QString ChartTipValues(const FieldTexts& texts, const TelemetryRecord& record, std::span<const int> fields)
{
    QString text;
    for (const int field : fields) {
        const QString stored = texts.Text(field, record).toString();
        const std::optional<QString> shown = texts.Display(field, record);
        QString value = shown.value_or(stored);
        // Fields with a word list get the display text followed by the stored text in brackets.
        // Where Display gives nothing, the stored text is shown alone and nothing is added.
        if (!BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words.empty() && shown)
            value += QStringLiteral(" (%1)").arg(stored);
        const QString unit = FieldUnit(field);
        text += QStringLiteral("\n%1: %2").arg(FieldCaption(field), unit.isEmpty() ? value : value + u' ' + unit);
    }
    return text;
}
