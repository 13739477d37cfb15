#pragma once

#include <memory>

#include <QString>

#include "archive/ArchiveSink.h"
#include "archive/ArchiveWriter.h"

struct DecodeArguments;
struct ProgramPlaces;
class QTextStream;

// Archiving for vornak-decode --archive TARGET: every decoded beacon goes to the archive as a
// reception by the station of the settings (CALLSIGN, from --config or the program's own
// conf.ini), from the file or server it came from. A team archive that cannot be reached
// keeps the records waiting in the program's own SQLite archive. At the end standard error
// tells what was archived and what waits.
class DecoderArchive {
public:
    // None without --archive.
    static std::unique_ptr<DecoderArchive> Start(const DecodeArguments& arguments, const ProgramPlaces& places,
                                                 ReceptionSource source, const QString& origin, QTextStream& err);
    ~DecoderArchive();

    ArchiveSink& Sink() { return sink_; }
    // For entries made elsewhere, such as frames fetched from a server.
    ArchiveWriter& Writer() { return writer_; }
    // The origin of the records that follow: the file being read.
    void ReadingFile(ReceptionSource source, const QString& path);
    // Waits for the archive and tells the end; false when records could not be archived.
    bool Finish();

private:
    DecoderArchive(const ArchiveTarget& target, const QString& localFile, const QString& station, ReceptionSource source,
                   const QString& origin, QTextStream& err);

    ArchiveWriter writer_;
    ArchiveSink sink_;
    QString localFile_;
    QTextStream& err_;
};

// The program's own SQLite archive: where records wait for a team archive.
QString LocalArchiveFile(const ProgramPlaces& places);
