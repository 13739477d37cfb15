#pragma once

#include <string>

#include "orbit/Tle.h"

// An element set like the ISS's, its epoch 2024-03-01 12:00 UTC.
inline const std::string ISS_LINES = "1 25544U 98067A   24061.50000000  .00016717  00000-0  30183-3 0  9998\n"
                                     "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815308443217\n";

inline TleSet IssSet()
{
    return ParseTle(ISS_LINES).sets.at(0);
}
