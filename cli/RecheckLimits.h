#pragma once

struct DecodeArguments;
struct ProgramPlaces;
class QTextStream;

// --recheck-limits: every archived frame judged again, at its first reception and in that
// order, against the limits as they are now; the archive's alarms and events are replaced by
// what that finds in one transaction, and the acknowledgements of alarms found again are
// kept. Status 0, or 1 where the archive cannot be read or written.
int RecheckLimits(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err);
