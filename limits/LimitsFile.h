#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "limits/FieldLimits.h"

// A line of the limits file that could not be used, and why: named once, while the rest of
// the file applies.
struct LimitsProblem {
    QString file;
    int line = 0;
    QString why;

    // "vornak-limits.ini, line 12: ..."
    QString Text() const;
};

// The limits a file sets, and the lines of it that could not be used.
struct Limits {
    FieldLimitSet fields{};
    QList<LimitsProblem> problems;

    bool Judges() const;
};

// vornak-limits.ini: a section per field, named as its archive column ([battery_volt],
// [f_5v_bus_curr_4_6], [operation_mode], [error_obc]), with red_low, yellow_low,
// yellow_high and red_high (numbers in the field's unit, finite and in that order),
// persistence (records in a row; 1 by default) and enabled (YES or NO); a field shown as
// words takes red= and yellow= lists of its words instead. Lines starting with # or ; are
// comments. `name` names the file in problems.
Limits ParseLimits(const QByteArray& text, const QString& name);

// The file read; one that does not exist sets no limits, with no problem.
Limits ReadLimits(const QString& path);

// The file a program makes on first use: the operation mode's SAFE red and RECOVERY yellow,
// every error flag's ERROR red, and commented examples for the battery and temperatures.
QByteArray DefaultLimitsText();

// Makes the file with the defaults where there is none; false, with why, where it cannot.
bool MakeLimitsFileIfMissing(const QString& path, QString& why);

// `original` with every field's limits set to `fields`: comment lines, sections and their
// order stay; a key's deciding line gets its new value, a key no longer set loses its lines,
// a new key is added at the end of its section and a new section at the end of the file.
QByteArray LimitsTextWith(const QByteArray& original, const FieldLimitSet& fields);

// A field by its section's name; none (-1) for a name no field has.
int FieldOfSection(const QString& section);
