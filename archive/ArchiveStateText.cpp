/*
 * Words the writer's ArchiveState for the user as one line of counts followed by its troubles.
 */
#include "archive/ArchiveStateText.h"

#include <QLocale>

#include "archive/ArchiveWriter.h"

namespace {

QString withThousands(qint64 n)
{
    QLocale english(QLocale::English);
    english.setNumberOptions(QLocale::DefaultNumberOptions);
    // An explicit English locale gives the same separators on every system: 1234567 becomes
    // "1,234,567".
    return english.toString(n);
}

} // namespace

QStringList ArchiveTroubles(const ArchiveWriter& writer, const ArchiveState& state)
{
    QStringList troubles;
    if (state.team != ArchiveState::Team::Reached)
        troubles << QStringLiteral("the team archive %1 %2: %3; records wait in %4")
                        .arg(writer.Name(),
                             state.team == ArchiveState::Team::Refused ? QStringLiteral("refuses them")
                                                                       : QStringLiteral("cannot be reached"),
                             state.teamProblem, writer.LocalFile());
    // For a team target the writing state concerns the station's own file, so that file is named
    // rather than the team archive.
    if (state.writing != ArchiveState::Writing::Fine)
        troubles << QStringLiteral("could not archive into %1: %2; %3")
                        .arg(writer.Target().IsTeam() ? writer.LocalFile() : writer.Name(), state.writingProblem,
                             state.writing == ArchiveState::Writing::GaveUp ? QStringLiteral("given up")
                                                                            : QStringLiteral("trying again"));
    return troubles;
}

QString ArchiveStateText(const ArchiveWriter& writer, const ArchiveState& state)
{
    QStringList parts{QStringLiteral("archived %1").arg(withThousands(state.archived))};
    if (state.waitingForTeam > 0)
        parts << QStringLiteral("%1 waiting for the team archive").arg(withThousands(state.waitingForTeam));
    if (state.notArchived > 0)
        parts << QStringLiteral("%1 not archived").arg(withThousands(state.notArchived));
    // Counts come first and troubles after, all joined by "; ", for example "archived 1,200; 30
    // waiting for the team archive".
    return (parts + ArchiveTroubles(writer, state)).join(QStringLiteral("; "));
}
