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
// conf.ini), from the file or server it came from. A team archive that cannot be reached, or
// refuses them, keeps the records waiting in the program's own SQLite archive. Troubles are
// told on standard error as they come; the end tells what was archived and what waits.
class DecoderArchive {
public:
    // The exit status of a run whose records wait for a team archive that cannot be reached.
    static constexpr int WAITING_STATUS = 3;

    // None without --archive.
    static std::unique_ptr<DecoderArchive> Start(const DecodeArguments& arguments, const ProgramPlaces& places,
                                                 ReceptionSource source, const QString& origin, QTextStream& err);
    ~DecoderArchive();

    ArchiveSink& Sink() { return sink_; }
    ArchiveWriter& Writer() { return writer_; }
    // The origin of the records that follow: the file being read.
    void ReadingFile(ReceptionSource source, const QString& path);
    // False once the archive has given up: the run stops, as it would archive nothing more.
    bool Takes() const;
    // Waits for the archive and tells the end: 0 when everything was archived, 1 when
    // records were given up or a team archive refuses them, WAITING_STATUS while they wait
    // for one that cannot be reached.
    int Finish();

private:
    DecoderArchive(const ArchiveTarget& target, const QString& localFile, const QString& station, ReceptionSource source,
                   const QString& origin, QTextStream& err);

    ArchiveWriter writer_;
    ArchiveSink sink_;
    QTextStream& err_;
    QStringList told_;
};

// The program's own SQLite archive: where records wait for a team archive.
QString LocalArchiveFile(const ProgramPlaces& places);

// A run's exit status from two of its parts': a failure (1) outweighs a wait (3).
int WorseStatus(int a, int b);
