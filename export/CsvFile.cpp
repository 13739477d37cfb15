/*
 * Builds the full CSV text: the header line, then one line per record, reading the store's records
 * numbered 1 through RecordCount.
 */
#include "export/CsvFile.h"

#include "core/TlmStore.h"
#include "export/CsvTable.h"

QByteArray CsvTableText(const TlmStore& store)
{
    QByteArray text = CsvHeaderLine();
    for (int n = 1; n <= store.RecordCount(); ++n)
        AppendCsvRecordLine(text, store.Record(n));
    return text;
}
