/*
 * Writes each record as one JSON line: the line_ member, built from the field texts and orbit
 * context, supplies the object, and appendRecord adds the LF.
 */
#include "export/RecordWriter.h"

JsonLinesWriter::JsonLinesWriter(QIODevice& device, const FieldTexts& texts, std::shared_ptr<const OrbitContext> orbit)
    : RecordWriter(device, texts), line_(texts, std::move(orbit))
{
}

void JsonLinesWriter::appendRecord(QByteArray& out, const TelemetryRecord& record) const
{
    line_.Append(out, record);
    out += '\n';
}
