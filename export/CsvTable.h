#pragma once

#include <QByteArray>

struct TlmRecord;

// The semicolon table of reception time and the 67 stored value texts, one record per
// line, in single-byte text with CR LF line ends.
QByteArray CsvHeaderLine();
// Appends the record's line to `out`; allocates only when `out` has to grow.
void AppendCsvRecordLine(QByteArray& out, const TlmRecord& record);
