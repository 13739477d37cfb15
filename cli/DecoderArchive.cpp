#include "cli/DecoderArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "cli/DecodeArguments.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"

QString LocalArchiveFile(const ProgramPlaces& places)
{
    return QDir(places.captureFolder).filePath(DEFAULT_ARCHIVE_FILE);
}

std::unique_ptr<DecoderArchive> DecoderArchive::Start(const DecodeArguments& arguments, const ProgramPlaces& places,
                                                      ReceptionSource source, const QString& origin, QTextStream& err)
{
    if (arguments.archive.isEmpty())
        return nullptr;
    ProgramPlaces settingsPlaces = places;
    if (!arguments.configPath.isEmpty())
        settingsPlaces.settingsFile = arguments.configPath;
    const QString station = LoadSettings(settingsPlaces).Sharing.Callsign;
    return std::unique_ptr<DecoderArchive>(
        new DecoderArchive(ArchiveTargetNamed(arguments.archive), LocalArchiveFile(places), station, source, origin, err));
}

DecoderArchive::DecoderArchive(const ArchiveTarget& target, const QString& localFile, const QString& station,
                               ReceptionSource source, const QString& origin, QTextStream& err)
    : writer_(target, localFile), sink_(writer_, source, origin, station, true), localFile_(localFile), err_(err)
{
    // Told through the event loop of a run that follows a server; a run that decodes files
    // tells the last problem at its end.
    QObject::connect(&writer_, &ArchiveWriter::Problem, &writer_, [this](const QString& message) {
        err_ << "vornak-decode: " << message << Qt::endl;
    });
}

DecoderArchive::~DecoderArchive() = default;

void DecoderArchive::ReadingFile(ReceptionSource source, const QString& path)
{
    sink_.SetOrigin(source, QFileInfo(path).absoluteFilePath());
}

bool DecoderArchive::Finish()
{
    const QString failed = writer_.Finish();
    err_ << "vornak-decode: archived " << writer_.Archived() << " records into " << writer_.Name() << " ("
         << writer_.NewFrames() << " frames new to it)" << Qt::endl;
    if (writer_.WaitingForTeam() > 0)
        err_ << "vornak-decode: " << writer_.WaitingForTeam() << " records wait in " << localFile_ << " for the team archive ("
             << writer_.LastProblem() << ")" << Qt::endl;
    if (!failed.isEmpty())
        err_ << "vornak-decode: " << failed << Qt::endl;
    return failed.isEmpty();
}
