#pragma once

#include <array>

#include <QString>
#include <QStringView>

#include "core/FieldTable.h"

class LocaleText;

// Every value text a field can take, worked out once per locale: a field's text depends
// on one byte only, so decoding a frame is a few lookups.
class FieldTexts {
public:
    explicit FieldTexts(const LocaleText& locale);

    // The text of `conversion` for byte (or bit) `b`. Views stay valid while this object lives.
    QStringView Text(Conversion conversion, int b) const { return texts_[static_cast<int>(conversion)][b]; }

private:
    std::array<std::array<QString, 256>, CONVERSION_COUNT> texts_;
};

// The value of byte b under a conversion, with the arithmetic the beacon definition
// prescribes (integer products, double divisions, left to right).
double ConvertedValue(Conversion conversion, int b);
