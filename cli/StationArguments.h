#pragma once

#include <QString>
#include <QStringList>

struct ProgramPlaces;

// vornak-decode --station FILE: a station that runs unattended (the system service) as
// FILE says, in the keys of conf.ini. It stands for --connect TCP_SERVER:TCP_PORT
// --config FILE and, unless ARCHIVE=NO, --archive with ARCHIVE's target (YES: the
// program's own archive file of `places`); sharing follows SHARE, as with --config.
struct StationArguments {
    QStringList arguments;  // with --station FILE in its place; as given without one
    QString error;          // not empty: FILE cannot run a station, and this says why
};

StationArguments ExpandStationArguments(const QStringList& arguments, const ProgramPlaces& places);
