#pragma once

#include <QString>

#include "core/TelemetryRecord.h"
#include "core/time/LocaleText.h"
#include "orbit/ReceptionOrbit.h"

// Where the satellite was when a record was received: "Sunlit · elevation 23.4°" as the
// receiving station saw it (this station, or the SatNOGS DB observer that heard it), "Eclipse"
// alone where that station's place is unknown; empty without an orbit for the instant or
// without an instant.
QString ReceptionOrbitText(const OrbitContext& context, const Reception& reception, const LocaleText& locale);
