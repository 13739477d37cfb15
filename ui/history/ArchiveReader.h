#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QThread>

#include "archive/ArchiveTarget.h"

class Archive;

// Reads an archive on a thread of its own through a connection of its own, so that the
// window never waits for it; SQLite lets it read while the writer writes. A SQLite file
// not yet made is an archive without records: reading never makes it.
class ArchiveReader : public QObject {
    Q_OBJECT
public:
    // Runs on the reader's thread with the archive (null with why where it cannot be
    // opened, or where the file is not yet made, with why empty).
    using Job = std::function<void(Archive* archive, const QString& why)>;

    explicit ArchiveReader(ArchiveTarget target, QObject* parent = nullptr);
    // Waits for the job running to end; jobs not yet started are dropped.
    ~ArchiveReader() override;

    // `job` on the reader's thread; then `done` on this object's thread, unless this is gone by then.
    void Run(Job job, std::function<void()> done);

private:
    Archive* open(QString& why);

    ArchiveTarget target_;
    QThread thread_;
    QObject* worker_;
    std::unique_ptr<Archive> archive_;  // used on the reader's thread only
};
