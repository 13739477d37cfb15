#pragma once

#include <optional>

#include <QString>

#include "orbit/EarthFrames.h"

struct DecodeArguments;
struct FetchRequest;
struct ProgramPlaces;
class QTextStream;

// --tle FILE --archive TARGET: the file's element sets kept in the archive, and the
// receptions nearest to a new one placed again. Status 0; 1 where the file or the archive
// cannot be used.
int StoreTleFile(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err);

// --fetch-tle --archive TARGET: VORNAK's element sets from the SatNOGS DB, kept the same way.
// Status 0; 1 where the fetch stopped, skipped something, or the archive cannot be used.
int FetchTles(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err);

// The SatNOGS DB's element sets for `request`'s satellite kept in the archive `target`,
// receptions placed from `station` where not an observer's. Status as FetchTles.
int FetchTlesInto(const FetchRequest& request, const QString& target, const std::optional<Geodetic>& station, QTextStream& err);

// --update-orbit --archive TARGET: every reception placed again from the archive's sets.
// Status 0; 1 where the archive cannot be used.
int UpdateOrbit(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err);
