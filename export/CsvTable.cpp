/*
 * Writes the CSV header and record lines as single-byte text, with a semicolon after every cell
 * and CR LF ending each line.
 */
#include "export/CsvTable.h"

#include "core/FieldTable.h"
#include "core/TlmStore.h"

namespace {

constexpr char kCrLf[] = "\r\n";

// As QString::toLatin1, into place.
char* putLatin1(char* out, QStringView text)
{
    // One byte per UTF-16 unit: any unit above 0xFF, surrogate halves included, becomes '?'. The
    // bytes written therefore always equal text.size().
    const char16_t* in = text.utf16();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i)
        out[i] = in[i] < 0x100 ? static_cast<char>(in[i]) : '?';
    return out + length;
}

} // namespace

QByteArray CsvHeaderLine()
{
    QByteArray line = "time;";
    for (int k = 0; k < FIELD_COUNT; ++k)
        line += FieldCaption(k).toLatin1() + ';';
    return line + kCrLf;
}

void AppendCsvRecordLine(QByteArray& out, const TlmRecord& record)
{
    // The exact line length is the time, its semicolon, one semicolon per field and CR LF, plus
    // each value's length. This matches only while Values holds FIELD_COUNT texts.
    qsizetype length = record.RxTime.size() + 1 + FIELD_COUNT + 2;
    for (const QStringView value : record.Values)
        length += value.size();
    const qsizetype start = out.size();
    out.resize(start + length);

    char* next = putLatin1(out.data() + start, record.RxTime);
    *next++ = ';';
    for (const QStringView value : record.Values) {
        next = putLatin1(next, value);
        *next++ = ';';
    }
    *next++ = '\r';
    *next = '\n';
}
