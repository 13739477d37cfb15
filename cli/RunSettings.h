#pragma once

#include "config/ProgramPlaces.h"

struct DecodeArguments;

// The program's places with the settings file a run reads: --config's, or the program's own
// conf.ini.
ProgramPlaces SettingsPlacesOfRun(const DecodeArguments& arguments, const ProgramPlaces& places);
