#include "core/FieldTexts.h"

#include "core/time/LocaleText.h"

double ConvertedValue(Conversion conversion, int b)
{
    switch (conversion) {
    case Conversion::Byte: return b;
    case Conversion::BatteryVolts: return (b + 60) / 20.0;
    case Conversion::BatteryCurrent: return static_cast<double>(1000 * (b - 127)) / 127;
    case Conversion::BusCurrent: return b * 25;
    case Conversion::OffsetTemp: return (b - 60) / 4.0;
    case Conversion::AntennaTemp: return b * -1.2 + 195.2;
    case Conversion::BoardTemp: return b * 0.25 - 15;
    case Conversion::Flag: return b & 1;
    }
    return 0;
}

FieldTexts::FieldTexts(const LocaleText& locale)
{
    for (int c = 0; c < CONVERSION_COUNT; ++c) {
        const auto conversion = static_cast<Conversion>(c);
        for (int b = 0; b < 256; ++b) {
            const double value = ConvertedValue(conversion, b);
            switch (conversion) {
            case Conversion::Byte:
            case Conversion::BusCurrent:
            case Conversion::Flag:
                texts_[c][b] = QString::number(static_cast<int>(value));
                break;
            default: texts_[c][b] = locale.NumberText(value);
            }
        }
    }
}
