#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "orbit/ReceptionOrbit.h"

struct DecodeArguments;
struct ProgramPlaces;
class QTextStream;

// The element sets of a file of two- or three-line sets, each set it cannot use told on
// `err` with its line and why; none, told, where the file cannot be read or holds no usable
// set.
std::optional<std::vector<TleSet>> ReadTleFile(const QString& path, QTextStream& err);

// The element sets the archive TARGET holds; none, told, where it cannot be read. A SQLite
// file that is not there holds none and is not made.
std::optional<std::vector<TleSet>> ReadArchiveTles(const QString& target, QTextStream& err);

// Where this run's station stands, from its settings; none where they do not tell.
std::optional<Geodetic> RunStation(const DecodeArguments& arguments, const ProgramPlaces& places);

// What a run knows of the orbit: the sets of --tle and of the archive it writes (--archive)
// or reads (--from-archive), and its station. None, told, where --tle cannot be used; an
// archive whose sets cannot be read is told and passed over. Without sets, a context with
// no orbit.
std::optional<OrbitContext> RunOrbitContext(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err);
