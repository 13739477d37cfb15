/*
 * Turns a field's raw byte into its numbers and texts. Every value comes from one byte (0..255)
 * under one of CONVERSION_COUNT conversions, so all results are worked out in advance as tables
 * with one row per conversion and one column per byte. numbers() is built once per process with a
 * point as decimal separator. FieldTexts builds its table text, JSON text and two-decimal text
 * once per locale. cellOf picks the row from the field's conversion and the column from its raw
 * value.
 */
#include "core/FieldTexts.h"

#include "core/TelemetryRecord.h"
#include "core/time/LocaleText.h"

namespace {

// The value of byte b under a conversion, with the arithmetic the beacon definition
// prescribes (integer products, double divisions, left to right).
double convertedValue(Conversion conversion, int b)
{
    switch (conversion) {
    case Conversion::Byte: return b;
    case Conversion::BatteryVolts: return (b + 60) / 20.0;
    // The product is formed as an integer before the division: b = 0 gives -127000 / 127 = -1000
    // mA.
    case Conversion::BatteryCurrent: return static_cast<double>(1000 * (b - 127)) / 127;
    case Conversion::BusCurrent: return b * 25;
    case Conversion::OffsetTemp: return (b - 60) / 4.0;
    case Conversion::AntennaTemp: return b * -1.2 + 195.2;
    case Conversion::BoardTemp: return b * 0.25 - 15;
    // A flag's raw value is already 0 or 1, but the table still fills columns 2..255, and & 1
    // keeps those columns at 0 or 1.
    case Conversion::Flag: return b & 1;
    }
    return 0;
}

bool isWholeNumber(Conversion conversion)
{
    return conversion == Conversion::Byte || conversion == Conversion::BusCurrent || conversion == Conversion::Flag;
}

// The value text of `value`: whole numbers as digits, the others to 15 significant digits.
QString valueText(Conversion conversion, double value, const LocaleText& locale)
{
    return isWholeNumber(conversion) ? QString::number(static_cast<int>(value)) : locale.NumberText(value);
}

const std::array<std::array<double, 256>, CONVERSION_COUNT>& numbers()
{
    static const auto table = [] {
        const LocaleText point(u'.', QStringLiteral("yyyy-MM-dd"), QStringLiteral("HH:mm:ss"));
        std::array<std::array<double, 256>, CONVERSION_COUNT> made{};
        for (int c = 0; c < CONVERSION_COUNT; ++c) {
            const auto conversion = static_cast<Conversion>(c);
            for (int b = 0; b < 256; ++b)
                made[c][b] = valueText(conversion, convertedValue(conversion, b), point).toDouble();
        }
        return made;
    }();
    return table;
}

std::pair<int, int> cellOf(int field, const TelemetryRecord& record)
{
    // For a flag FieldRaw gives the bit (0 or 1), so the column is the bit rather than the whole
    // byte.
    return {static_cast<int>(BeaconFormat::FIELDS[static_cast<std::size_t>(field)].conversion), FieldRaw(field, record)};
}

} // namespace

double FieldNumber(Conversion conversion, int b)
{
    return numbers()[static_cast<std::size_t>(conversion)][static_cast<std::size_t>(b)];
}

FieldTexts::FieldTexts(const LocaleText& locale) : locale_(locale)
{
    for (int c = 0; c < CONVERSION_COUNT; ++c) {
        const auto conversion = static_cast<Conversion>(c);
        for (int b = 0; b < 256; ++b) {
            texts_[c][b] = valueText(conversion, convertedValue(conversion, b), locale);
            // JSON needs a point, so the locale's separator is swapped; the text holds only
            // digits, a sign and the separator, so toLatin1 loses nothing.
            json_[c][b] = QString(texts_[c][b]).replace(locale.DecimalSeparator(), u'.').toLatin1();
            // The two-decimal text is made from the number the text reads back, not from the
            // unrounded conversion.
            twoDecimals_[c][b] = locale.FixedTwoDecimals(FieldNumber(conversion, b));
        }
    }
}

QStringView FieldTexts::Text(int field, const TelemetryRecord& record) const
{
    const auto [c, b] = cellOf(field, record);
    return texts_[c][b];
}

QByteArrayView FieldTexts::JsonNumber(int field, const TelemetryRecord& record) const
{
    const auto [c, b] = cellOf(field, record);
    return json_[c][b];
}

std::optional<QString> FieldTexts::Display(int field, const TelemetryRecord& record) const
{
    const FieldDef& def = BeaconFormat::FIELDS[static_cast<std::size_t>(field)];
    const auto [c, b] = cellOf(field, record);
    if (def.words.empty())
        return twoDecimals_[c][b];
    const double value = FieldNumber(def.conversion, b);
    for (std::size_t i = 0; i < def.words.size(); ++i) {
        // The number is compared with each word's index: a flag of 1 shows "ON", and an Operation
        // Mode of 7 matches no word and gives none.
        if (value == static_cast<double>(i))
            return QString::fromLatin1(def.words[i].data(), static_cast<qsizetype>(def.words[i].size()));
    }
    return std::nullopt;
}

QString ObcTimeText(const TelemetryRecord& record, const LocaleText& locale)
{
    const std::optional<QDateTime> time = ObcTime(record);
    // When ObcTime has no date to show, the result is an empty string.
    return time ? locale.GeneralDateText(*time) : QString();
}
