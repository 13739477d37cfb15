/*
 * Sets up archiving for a decode run. Start builds one only when --archive names a target, taking
 * the station's callsign from the run's settings, and routes the writer's state changes and
 * notices to standard error. Decoded records reach the writer through the sink, and ReadingFile
 * points the sink's origin at each file in turn. Takes lets the file loop stop once the writer
 * gives up. Finish waits for the writer and turns its final state into an exit status, which
 * WorseStatus merges with the statuses of the run's other parts.
 */
#include "cli/DecoderArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "archive/ArchiveStateText.h"
#include "cli/DecodeArguments.h"
#include "cli/RunOrbit.h"
#include "cli/RunSettings.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"

QString LocalArchiveFile(const ProgramPlaces& places)
{
    return QDir(places.captureFolder).filePath(DEFAULT_ARCHIVE_FILE);
}

int WorseStatus(int a, int b)
{
    // Ranks 0 lowest, WAITING_STATUS in the middle and any other nonzero status highest, and keeps
    // `a` on a tie: WorseStatus(3, 1) gives 1, WorseStatus(0, 3) gives 3.
    const auto weight = [](int status) { return status == DecoderArchive::WAITING_STATUS ? 1 : status == 0 ? 0 : 2; };
    return weight(a) >= weight(b) ? a : b;
}

std::unique_ptr<DecoderArchive> DecoderArchive::Start(const DecodeArguments& arguments, const ProgramPlaces& places,
                                                      ReceptionSource source, const QString& origin, QTextStream& err)
{
    if (arguments.archive.isEmpty())
        return nullptr;
    const ProgramPlaces settingsPlaces = SettingsPlacesOfRun(arguments, places);
    // The callsign comes from the settings the run chose, which may differ from `places`, while
    // the local archive file below is always the program's own.
    const QString station = LoadSettings(settingsPlaces).Sharing.Callsign;
    std::unique_ptr<DecoderArchive> archive(
        new DecoderArchive(ArchiveTargetNamed(arguments.archive), LocalArchiveFile(places), station, source, origin, err));
    archive->writer_.SetOwnStation(RunStation(arguments, places));
    return archive;
}

DecoderArchive::DecoderArchive(const ArchiveTarget& target, const QString& localFile, const QString& station,
                               ReceptionSource source, const QString& origin, QTextStream& err)
    : writer_(target, localFile), sink_(writer_, source, origin, station, std::stop_token()), err_(err)
{
    // Told as they come where the run has an event loop (following a server, fetching);
    // a run that decodes files tells them at its end.
    QObject::connect(&writer_, &ArchiveWriter::StateChanged, &writer_, [this](const ArchiveState& state) {
        // told_ holds the troubles of the previous state, so a trouble is printed only when it
        // newly appears; once it clears and later comes back, it is printed again.
        const QStringList troubles = ArchiveTroubles(writer_, state);
        for (const QString& trouble : troubles) {
            if (!told_.contains(trouble))
                err_ << "vornak-decode: " << trouble << Qt::endl;
        }
        told_ = troubles;
    });
    QObject::connect(&writer_, &ArchiveWriter::Notice, &writer_, [this](const QString& notice) {
        err_ << "vornak-decode: the archive " << writer_.Name() << " says: " << notice << Qt::endl;
    });
}

DecoderArchive::~DecoderArchive() = default;

void DecoderArchive::ReadingFile(ReceptionSource source, const QString& path)
{
    // The absolute path makes the recorded origin independent of the working directory the file
    // was named from.
    sink_.SetOrigin(source, QFileInfo(path).absoluteFilePath());
}

bool DecoderArchive::Takes() const
{
    return writer_.State().writing != ArchiveState::Writing::GaveUp;
}

int DecoderArchive::Finish()
{
    const ArchiveState state = writer_.Finish();
    err_ << "vornak-decode: archived " << state.archived << " records into " << writer_.Name() << " (" << state.newFrames
         << " frames new to it)" << Qt::endl;
    int status = 0;
    // Records still waiting make the status 3 unless the team archive refused them, which counts
    // as a failure (1).
    if (state.waitingForTeam > 0) {
        const bool refused = state.team == ArchiveState::Team::Refused;
        const QString why = state.team == ArchiveState::Team::Reached ? QStringLiteral("they are not yet copied")
                          : refused ? QStringLiteral("it refuses them: ") + state.teamProblem
                                    : QStringLiteral("it cannot be reached: ") + state.teamProblem;
        err_ << "vornak-decode: " << state.waitingForTeam << " records wait in " << writer_.LocalFile()
             << " for the team archive " << writer_.Name() << " (" << why << ")" << Qt::endl;
        status = refused ? 1 : WAITING_STATUS;
    }
    // A writer that is not Fine fails the run even when no record was lost; the writing problem is
    // printed then, since notArchivedProblem has nothing to say.
    if (state.notArchived > 0 || state.writing != ArchiveState::Writing::Fine) {
        err_ << "vornak-decode: " << state.notArchived << " records could not be archived: "
             << (state.notArchived > 0 ? state.notArchivedProblem : state.writingProblem) << Qt::endl;
        status = 1;
    }
    return status;
}
