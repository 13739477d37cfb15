#pragma once

#include <QString>
#include <QtGlobal>

// How the archive's writer stands: what it has written, what waits, and what troubles it.
// Whoever shows it words it.
struct ArchiveState {
    // The archive itself (for a team archive: the station's own file, where records wait).
    enum class Writing {
        Fine,
        Retrying,  // a batch failed and is tried again after a wait
        GaveUp,    // refused, or failing longer than the writer waits: records are turned away
    };
    // A team archive.
    enum class Team {
        Reached,
        Away,     // cannot be reached: records wait in the station's own file
        Refused,  // refuses them (a login, a right, a malformed URI, a newer schema): they wait
    };

    qint64 archived = 0;        // records written, or kept for the team archive
    qint64 newFrames = 0;       // frames the archive did not have before
    qint64 waitingForTeam = 0;  // records in the station's own file for the team archive
    qint64 notArchived = 0;     // records given up: turned away, left out or failed at the end
    QString notArchivedProblem; // why the last of them were given up
    Writing writing = Writing::Fine;
    QString writingProblem;     // why, while not Fine
    Team team = Team::Reached;
    QString teamProblem;        // why, while not Reached

    bool operator==(const ArchiveState&) const = default;
};
