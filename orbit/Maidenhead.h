#pragma once

#include <optional>
#include <string_view>

#include "orbit/EarthFrames.h"

// The centre of a Maidenhead locator's square ("JO62", "jo62rm", "JO62RM47": 2, 4, 6 or 8
// characters, in either case), at altitude 0; none for anything else.
std::optional<Geodetic> MaidenheadCentre(std::string_view locator);
