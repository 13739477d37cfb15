#pragma once

#include <QtGlobal>

struct DecodeArguments;
struct ProgramPlaces;
class QIODevice;
class QTextStream;

// --passes: VORNAK's passes over the station of the settings (LATITUDE, LONGITUDE, ALTITUDE in
// metres, MIN_ELEVATION in degrees) from --since, else `nowMs`, for --days days, from the
// element sets of --tle; as a table (AOS, TCA and LOS in UTC, the greatest elevation, the
// azimuths at AOS and LOS) or JSON Lines, to -o FILE (whole) or `out`. Status 0; 1 where the
// sets or the station cannot be read or the output cannot be written.
int ListPasses(const DecodeArguments& arguments, const ProgramPlaces& places, qint64 nowMs, QIODevice& out, QTextStream& err);
