/*
 * Writes CsvWriter's header and record lines in the CSV table layout: single-byte text, a
 * semicolon after each cell, and CR LF. Record cells come from the member texts_. Each cell is
 * looked up once and kept as a view in a local array while the line is measured and then written.
 */
#include "core/FieldTexts.h"
#include "core/TelemetryRecord.h"
#include "export/RecordWriter.h"

namespace {

// As QString::toLatin1, into place.
char* putLatin1(char* out, QStringView text)
{
    const char16_t* in = text.utf16();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = in[i] < 0x100 ? static_cast<char>(in[i]) : '?';
    return out + length;
}

} // namespace

void CsvWriter::appendHeader(QByteArray& out) const
{
    out += "time;";
    for (int k = 0; k < FIELD_COUNT; ++k)
        out += FieldCaption(k).toLatin1() + ';';
    out += "\r\n";
}

void CsvWriter::appendRecord(QByteArray& out, const TelemetryRecord& record) const
{
    std::array<QStringView, FIELD_COUNT> cells;
    // Base length is the reception text, its semicolon, one semicolon per field and CR LF. Each
    // cell's length is added as it is fetched.
    qsizetype length = record.reception.text.size() + 1 + FIELD_COUNT + 2;
    for (int k = 0; k < FIELD_COUNT; ++k)
        length += (cells[k] = texts_.Text(k, record)).size();
    const qsizetype start = out.size();
    // A single resize fits the measured line, then putLatin1 fills it byte for byte, so no byte is
    // left unset.
    out.resize(start + length);

    char* next = putLatin1(out.data() + start, record.reception.text);
    *next++ = ';';
    for (const QStringView cell : cells) {
        next = putLatin1(next, cell);
        *next++ = ';';
    }
    *next++ = '\r';
    *next = '\n';
}
