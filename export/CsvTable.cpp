#include "export/CsvTable.h"

#include <QIODevice>

#include "core/FieldTable.h"
#include "core/TlmStore.h"

namespace {

constexpr char kCrLf[] = "\r\n";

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
    QByteArray line = record.RxTime.toLatin1() + ';';
    line.reserve(line.size() + FIELD_COUNT * 6 + 2);
    for (const QStringView value : record.Values) {
        line += value.toLatin1();
        line += ';';
    }
    return line + kCrLf;
}

bool WriteCsvHeader(QIODevice& out)
{
    return writeAll(out, CsvHeaderLine());
}

bool WriteCsvRecord(QIODevice& out, const TlmRecord& record)
{
    return writeAll(out, CsvRecordLine(record));
}
