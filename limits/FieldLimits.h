#pragma once

#include <array>
#include <optional>

#include <QString>
#include <QStringList>

#include "core/FieldTable.h"

// How bad a value is: inside its limits, beyond a yellow one, or beyond a red one.
enum class Severity { None, Yellow, Red };

// "yellow", "red"; empty for None.
QString SeverityName(Severity severity);

// One field's limits, in the field's unit: a value below a low limit or above a high one is
// beyond it; one exactly on it is not. A field shown as words has lists of words instead.
// `persistence` records in a row beyond a limit make an alarm, as many back inside end it.
struct FieldLimits {
    std::optional<double> redLow;
    std::optional<double> yellowLow;
    std::optional<double> yellowHigh;
    std::optional<double> redHigh;
    QStringList redWords;
    QStringList yellowWords;
    int persistence = 1;
    bool enabled = true;

    // Whether any limit is set and the limits are enabled.
    bool Judges() const;
    bool operator==(const FieldLimits&) const = default;
};

// The worst limit a value is beyond: its severity, the limit's name in the limits file
// ("red_low", "yellow_high", "red" for a word) and, for a number, the threshold crossed.
struct Crossing {
    Severity severity = Severity::None;
    QString limit;
    std::optional<double> threshold;

    bool operator==(const Crossing&) const = default;
};

Crossing Judge(int field, const FieldLimits& limits, double value);

// Every field's limits, in field order.
using FieldLimitSet = std::array<FieldLimits, FIELD_COUNT>;
