#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "core/FieldTable.h"

#include "core/time/LocaleText.h"

struct TelemetryRecord;

// The number byte (or bit) b stands for under a conversion, as its value text reads it
// (15 significant digits): the chart, the exports and the archive all see the same number.
double FieldNumber(Conversion conversion, int b);

// Every text a field's value can take, worked out once per locale: a field's value depends
// on one byte only, so a record's texts are lookups. Views stay valid while this lives.
class FieldTexts {
public:
    explicit FieldTexts(const LocaleText& locale);

    const LocaleText& Locale() const { return locale_; }

    // The value text as the table and the tips write it: up to 15 significant digits, the
    // user's decimal separator.
    QStringView Text(int field, const TelemetryRecord& record) const;
    // The same digits as a JSON number, with a decimal point whatever the locale.
    QByteArrayView JsonNumber(int field, const TelemetryRecord& record) const;
    // What the window shows: a measurement with exactly two decimals, any other field the
    // word for its number; none for a number without a word.
    std::optional<QString> Display(int field, const TelemetryRecord& record) const;

private:
    LocaleText locale_;
    std::array<std::array<QString, 256>, CONVERSION_COUNT> texts_;
    std::array<std::array<QByteArray, 256>, CONVERSION_COUNT> json_;
    std::array<std::array<QString, 256>, CONVERSION_COUNT> twoDecimals_;
};

// The on-board clock as the general date text; empty when it cannot be shown.
QString ObcTimeText(const TelemetryRecord& record, const LocaleText& locale);
