#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include "core/ByteConversions.h"
#include "core/FieldTexts.h"
#include "core/RecordPipeline.h"
#include "core/RecordSink.h"
#include "core/time/LocaleText.h"

namespace {

// Asks a record what the window and the writers ask, and traps where an answer is
// missing: every field has a value text, the same digits as its JSON number, and a finite
// number; the address label names two stations.
class CheckedRecords final : public RecordSink {
public:
    void Take(const TelemetryRecord& record) override
    {
        static const LocaleText locale = LocaleText::FromLocale(QLocale::c());
        static const FieldTexts texts(locale);
        for (int field = 0; field < FIELD_COUNT; ++field) {
            const QStringView text = texts.Text(field, record);
            if (text.isEmpty() || QLatin1StringView(texts.JsonNumber(field, record)) != text
                || !std::isfinite(FieldValue(field, record)))
                __builtin_trap();
        }
        ObcTimeText(record, locale);
        if (!AddressLabel(record).contains(QStringLiteral("->")))
            __builtin_trap();
        record.reception.Utc();
    }
};

} // namespace

// Any bytes as hexadecimal text, as a reception time text, and as a frame: its first 58
// bytes (zeros after a short input) always make a beacon, whose record is checked; the
// bytes themselves make one only at exactly 58.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CheckedRecords checked;
    static RecordPipeline pipeline = [] {
        RecordPipeline made;
        made.AddSink(checked);
        return made;
    }();
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QString text = QString::fromLatin1(bytes);
    HexToLong(text);
    std::uint8_t pairs[128];
    HexPairsToBytes(bytes.first(std::min<qsizetype>(bytes.size(), 2 * sizeof pairs)), pairs);

    QByteArray frame = bytes.first(std::min<qsizetype>(bytes.size(), BeaconFormat::FRAME_LENGTH)).toByteArray();
    frame.resize(BeaconFormat::FRAME_LENGTH, '\0');
    if (!pipeline.Frame(frame, Reception(text)))
        __builtin_trap();
    if (pipeline.Frame(bytes) != (bytes.size() == BeaconFormat::FRAME_LENGTH))
        __builtin_trap();
    return 0;
}
