#pragma once

#include <QString>
#include <QStringList>

#include "archive/ArchiveState.h"

class ArchiveWriter;

// A writer's troubles in words, one sentence each, for the status line and standard error:
// "the team archive NAME cannot be reached: WHY; records wait in FILE", "... refuses them:
// WHY; ...", "could not archive into NAME: WHY; trying again" (or "; given up").
QStringList ArchiveTroubles(const ArchiveWriter& writer, const ArchiveState& state);

// "archived 12,345; 17 waiting for the team archive", then the troubles: beside the
// connection light.
QString ArchiveStateText(const ArchiveWriter& writer, const ArchiveState& state);
