#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "limits/FieldLimits.h"
#include "limits/Judgements.h"

// A time of day as the window shows alarms: "03:13:14 UTC".
QString AlarmClockText(qint64 utcMs);

// What a value crossed, for a value box's tip: "Below the red low limit 6.6 V",
// "Above the yellow high limit 45 C", "SAFE is a red word".
QString CrossingText(int field, const Crossing& crossing, double value);

// The status line's words for the alarms latched, the first of them named: "2 alarms:
// Battery Volt red since 03:13:14 UTC" (or "from 03:13:14 UTC to 03:20:00 UTC" once it
// ended); empty for none.
QString LatchedAlarmsText(const std::vector<AlarmRow>& latched);
