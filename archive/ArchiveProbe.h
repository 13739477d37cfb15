#pragma once

#include <stop_token>

#include <QString>

struct ArchiveTarget;

// Whether records could be archived in `target` now, as a sentence for the user: the
// archive opened (and its schema is this program's), or why not. A SQLite file that does not
// exist yet is not made: its folder is checked instead. May take as long as a connection's
// timeout: call it off the window's thread; `stop` ends it at once.
QString ProbeArchive(const ArchiveTarget& target, const QString& defaultFile, const std::stop_token& stop = {});
