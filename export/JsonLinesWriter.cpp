#include <algorithm>
#include <array>

#include "core/FieldTexts.h"
#include "core/JsonText.h"
#include "core/TelemetryRecord.h"
#include "export/RecordWriter.h"

namespace {

// ',"<caption>":' for every field, escaped once.
const std::array<QByteArray, FIELD_COUNT>& fieldKeys()
{
    static const std::array<QByteArray, FIELD_COUNT> keys = [] {
        std::array<QByteArray, FIELD_COUNT> made;
        for (int k = 0; k < FIELD_COUNT; ++k) {
            made[k] = ",";
            AppendJsonString(made[k], FieldCaption(k));
            made[k] += ':';
        }
        return made;
    }();
    return keys;
}

} // namespace

JsonLinesWriter::JsonLinesWriter(QIODevice& device, const FieldTexts& texts) : RecordWriter(device, texts)
{
    const auto& keys = fieldKeys();
    TelemetryRecord record;
    for (int k = 0; k < FIELD_COUNT; ++k) {
        const FieldDef& field = BeaconFormat::FIELDS[static_cast<std::size_t>(k)];
        for (int b = 0; b < 256; ++b) {
            record.frame[static_cast<std::size_t>(field.byte - 1)] = static_cast<std::uint8_t>(b);
            const int raw = FieldRaw(k, record);
            if (members_[k][raw].isEmpty())
                members_[k][raw] = keys[k] + texts.JsonNumber(k, record).toByteArray();
        }
    }
}

// Measured first and then copied into place: growing the buffer piece by piece would cost
// more than the copying.
void JsonLinesWriter::appendRecord(QByteArray& out, const TelemetryRecord& record) const
{
    out += "{\"time\":";
    AppendJsonString(out, record.reception.text);
    std::array<const QByteArray*, FIELD_COUNT> members;
    qsizetype length = 2;
    for (int k = 0; k < FIELD_COUNT; ++k)
        length += (members[k] = &members_[k][FieldRaw(k, record)])->size();
    const qsizetype start = out.size();
    out.resize(start + length);
    char* next = out.data() + start;
    for (const QByteArray* member : members)
        next = std::copy_n(member->constData(), member->size(), next);
    *next++ = '}';
    *next = '\n';
}
