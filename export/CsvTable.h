#pragma once

#include <QByteArray>

class QIODevice;
struct TlmRecord;

// The semicolon table of reception time and the 67 stored value texts, one record per
// line, in single-byte text with CR LF line ends.
QByteArray CsvHeaderLine();
QByteArray CsvRecordLine(const TlmRecord& record);
// Appends the record's line to `out`; allocates only when `out` has to grow.
void AppendCsvRecordLine(QByteArray& out, const TlmRecord& record);

// Writes whole lines; false when the device refused any of it.
bool WriteCsvHeader(QIODevice& out);
bool WriteCsvRecord(QIODevice& out, const TlmRecord& record);
