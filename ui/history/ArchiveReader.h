#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <QObject>

#include "archive/ArchiveTarget.h"
#include "core/OwnedThread.h"

class Archive;

// Reads an archive on a thread of its own through a connection of its own, so that the
// window never waits for it; SQLite lets it read while the writer writes. A SQLite file
// not yet made is an archive without records: reading never makes it. Jobs run one after
// the other in the order given.
class ArchiveReader : public QObject {
    Q_OBJECT
public:
    // Runs on the reader's thread with the archive (null with why where it cannot be
    // opened, or where the file is not yet made, with why empty).
    using Job = std::function<void(Archive* archive, const QString& why)>;

    explicit ArchiveReader(ArchiveTarget target, QObject* parent = nullptr);
    // Ends the job running at once (its database call is stopped) and drops the others.
    ~ArchiveReader() override;

    // `job` on the reader's thread; then `done` on this object's thread, unless this is gone by then.
    void Run(Job job, std::function<void()> done);

private:
    void work(const std::stop_token& stop);
    Archive* open(const std::stop_token& stop, QString& why);

    ArchiveTarget target_;
    std::mutex mutex_;
    std::condition_variable_any jobsChanged_;
    std::deque<std::pair<Job, std::function<void()>>> jobs_;
    std::unique_ptr<Archive> archive_;  // the reader's thread's own
    // Last: it ends before anything it uses.
    OwnedThread thread_;
};
