#pragma once

#include <array>

#include <QString>

#include "core/FieldTable.h"

// A field's name for machines (the archive's column, the limits file's section), after its
// caption: lower case, each run of
// characters other than letters and digits one "_", none at either end, and "f_" before a
// name that would start with a digit ("Battery Volt" battery_volt, "5V Bus Curr 4-6"
// f_5v_bus_curr_4_6).
QString FieldColumnName(const QString& caption);

// The columns of the 67 fields, in field order.
const std::array<QString, FIELD_COUNT>& FieldColumns();
