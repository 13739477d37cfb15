#include "export/CsvTable.h"

#include <QIODevice>

#include "core/FieldTable.h"
#include "core/TlmStore.h"

namespace {

constexpr char kCrLf[] = "\r\n";

// As QString::toLatin1, without a temporary array.
void appendLatin1(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* byte = out.data() + start;
    for (const QChar c : text)
        *byte++ = c.unicode() < 0x100 ? static_cast<char>(c.unicode()) : '?';
}

bool writeAll(QIODevice& out, const QByteArray& bytes)
{
    return out.write(bytes) == bytes.size();
}

} // namespace

QByteArray CsvHeaderLine()
{
    QByteArray line = "time;";
    for (int k = 0; k < FIELD_COUNT; ++k)
        line += FieldCaption(k).toLatin1() + ';';
    return line + kCrLf;
}

QByteArray CsvRecordLine(const TlmRecord& record)
{
    QByteArray line;
    line.reserve(record.RxTime.size() + FIELD_COUNT * 6 + 3);
    AppendCsvRecordLine(line, record);
    return line;
}

void AppendCsvRecordLine(QByteArray& out, const TlmRecord& record)
{
    appendLatin1(out, record.RxTime);
    out += ';';
    for (const QStringView value : record.Values) {
        appendLatin1(out, value);
        out += ';';
    }
    out += kCrLf;
}

bool WriteCsvHeader(QIODevice& out)
{
    return writeAll(out, CsvHeaderLine());
}

bool WriteCsvRecord(QIODevice& out, const TlmRecord& record)
{
    return writeAll(out, CsvRecordLine(record));
}
