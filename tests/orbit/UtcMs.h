#pragma once

#include "core/time/CivilTime.h"

// Milliseconds since 1970 of a UTC date and time, as the orbit functions take instants.
inline double UtcMs(int year, unsigned month, unsigned day, int hour, int minute)
{
    return static_cast<double>(DaysFromCivil(year, month, day)) * 86400000.0 + hour * 3600000.0 + minute * 60000.0;
}
