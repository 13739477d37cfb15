#pragma once

struct DecodeArguments;
struct ProgramPlaces;
class QTextStream;

// vornak-decode --fetch-satnogs --archive TARGET: VORNAK's frames fetched from the SatNOGS DB
// into the archive, with the settings of --config or the program's own conf.ini. Standard
// error tells the pages, the frames fetched, the non-beacons left out and the frames new to
// the archive. Returns 0 when the range was fetched whole; 1 when the fetch stopped (SIGINT
// and SIGTERM stop it too) or left something out, what came being kept.
int FetchFromSatnogsDb(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err);
