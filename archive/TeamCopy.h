#pragma once

#include <QString>

class Archive;
class SqliteArchive;

// What waits in the station's own archive for the team archive named `team` goes there, a
// batch at a time, each forgotten locally only once the team archive holds it: a copy cut
// short copies nothing twice when it is done again. False, with why, when the team archive
// failed; `copied` and `waiting` tell how far it came.
bool CopyToTeam(SqliteArchive& local, Archive& teamArchive, const QString& team, qint64& copied, qint64& waiting, QString& why);
