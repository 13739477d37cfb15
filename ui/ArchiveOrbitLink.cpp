/*
 * Keeps the window's orbit and an archive writer in step: while a writer is set, the orbit's own
 * station and each batch of loaded element sets go to it, and its results come back as Told
 * messages. Setting a writer starts a read of the archive's sets on reading_, which adds them to
 * the orbit. writer_ is a QPointer, so it reads as null once the writer is destroyed, and the
 * lambdas then pass nothing on.
 */
#include "ui/ArchiveOrbitLink.h"

#include <QFileInfo>

#include "archive/ArchiveWriter.h"
#include "ui/WindowOrbit.h"

ArchiveOrbitLink::ArchiveOrbitLink(WindowOrbit& orbit, QObject* parent) : QObject(parent), orbit_(orbit), reading_(this)
{
    connect(&orbit_, &WindowOrbit::Changed, this, [this] {
        if (writer_)
            writer_->SetOwnStation(orbit_.Context().ownStation);
    });
    connect(&orbit_, &WindowOrbit::Loaded, this, [this](const std::vector<TleSet>& sets, const QString& source) {
        if (writer_)
            writer_->KeepTles(sets, source);
    });
}

void ArchiveOrbitLink::SetArchive(ArchiveWriter* writer)
{
    writer_ = writer;
    // Any read of the previous archive is stopped before anything of the new one is read.
    reading_.Stop();
    if (!writer_)
        return;
    writer_->SetOwnStation(orbit_.Context().ownStation);
    connect(writer_, &ArchiveWriter::TlesKept, this, [this](const QString& source, qint64 added, qint64 placed) {
        emit Told(QStringLiteral("The element sets of %1 are kept in the archive: %2 new, %3 receptions placed again.")
                      .arg(source).arg(added).arg(placed));
    });
    connect(writer_, &ArchiveWriter::TlesNotKept, this, [this](const QString& source, const QString& why) {
        emit Told(QStringLiteral("The element sets of %1 could not be kept in the archive: %2").arg(source, why));
    });
    readArchiveTles();
}

// A team archive may take its 10 s to answer; a file not yet made holds none and is not made.
void ArchiveOrbitLink::readArchiveTles()
{
    const ArchiveTarget target = writer_->Target();
    // A file archive not yet on disk is left unopened, and so it is not made.
    if (target.kind == ArchiveTarget::Kind::Sqlite && !QFileInfo::exists(target.location))
        return;
    reading_.Start([this, target](std::stop_token stop) {
        const std::unique_ptr<Archive> archive = MakeArchive(target, {stop, {}, nullptr});
        std::vector<TleSet> sets;
        QString why;
        const bool read = archive->Open(why) && archive->ReadTles(sets, why);
        // The result goes back through Tell with the same stop token; the orbit is changed only
        // there.
        reading_.Tell(stop, [this, read, sets, why, name = archive->Name()] {
            if (read)
                orbit_.Add(sets);
            else
                emit Told(QStringLiteral("The element sets of the archive %1 cannot be read: %2").arg(name, why));
        });
    });
}
