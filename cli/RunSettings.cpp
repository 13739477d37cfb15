/*
 * Copies the program's places and, when --config was given, swaps in its path as the settings
 * file.
 */
#include "cli/RunSettings.h"

#include "cli/DecodeArguments.h"

ProgramPlaces SettingsPlacesOfRun(const DecodeArguments& arguments, const ProgramPlaces& places)
{
    ProgramPlaces settingsPlaces = places;
    if (!arguments.configPath.isEmpty())
        settingsPlaces.settingsFile = arguments.configPath;
    return settingsPlaces;
}
