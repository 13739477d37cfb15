#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/OwnedThread.h"

class ArchiveWriter;
class WindowOrbit;

// The window's orbit and its archive, kept alike: the archive's element sets are read into the
// window's orbit off its thread whenever an archive is set, sets the user loads are kept in the
// archive, and the archive places what it writes from the station the window knows.
class ArchiveOrbitLink : public QObject {
    Q_OBJECT
public:
    ArchiveOrbitLink(WindowOrbit& orbit, QObject* parent = nullptr);

    // The archive's writer, or none (nothing is archived).
    void SetArchive(ArchiveWriter* writer);

signals:
    // What became of sets kept in the archive, or why its sets cannot be read.
    void Told(const QString& message);

private:
    void readArchiveTles();

    WindowOrbit& orbit_;
    QPointer<ArchiveWriter> writer_;
    // Last: it ends before anything it uses.
    OwnedThread reading_;
};
