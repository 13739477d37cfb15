#include "export/CsvFile.h"

#include <algorithm>

#include "core/TlmStore.h"
#include "export/CsvTable.h"

QByteArray CsvTableText(const TlmStore& store, int rows)
{
    QByteArray text = CsvHeaderLine();
    const int count = std::clamp(rows, 0, store.RecordCount());
    for (int n = 1; n <= count; ++n)
        AppendCsvRecordLine(text, store.Record(n));
    return text;
}
