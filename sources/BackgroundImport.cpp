/*
 * Runs an import of files on a worker thread and tells of progress, of each file's start and of
 * the outcome on this object's thread. Start() cancels any import still running before the new one
 * begins.
 */
#include "sources/BackgroundImport.h"

#include <QElapsedTimer>

namespace {

// At most one Progressed signal per 50 ms of import.
constexpr qint64 PROGRESS_INTERVAL_MS = 50;

} // namespace

BackgroundImport::BackgroundImport(LocaleText locale, QObject* parent)
    : QObject(parent), locale_(std::move(locale)), thread_(this)
{
}

BackgroundImport::~BackgroundImport()
{
    Cancel();
}

void BackgroundImport::Cancel()
{
    running_ = false;
    thread_.Stop();
}

void BackgroundImport::Start(const QStringList& files, ImportFormat format, const Reception& carried, RecordSink* alsoTo,
                             std::function<void(const QString& path)> fileStarting)
{
    Cancel();
    running_ = true;
    // Captured by value, so the worker holds its own copy of the file list and the reception.
    thread_.Start([=, this](std::stop_token stop) { run(stop, files, format, carried, alsoTo, fileStarting); });
}

// On the import's own thread: everything it tells goes through the event loop of this
// object's thread, and only while the import has not been stopped.
void BackgroundImport::run(const std::stop_token& stop, const QStringList& files, ImportFormat format, const Reception& carried,
                           RecordSink* alsoTo, const std::function<void(const QString& path)>& fileStarting)
{
    const LocaleText locale = locale_;
    // Shared so that the lambda queued to this object's thread can hand it on after run returns.
    auto outcome = std::make_shared<ImportOutcome>();
    outcome->files = files;
    RecordPipeline pipeline(carried);
    pipeline.AddSink(outcome->records);
    if (alsoTo)
        pipeline.AddSink(*alsoTo);
    QElapsedTimer sinceTold;
    sinceTold.start();
    outcome->notes = ImportFiles(files, format, pipeline, locale, [&](qint64 done, qint64 total) {
        if (stop.stop_requested())
            return false;
        if (sinceTold.elapsed() >= PROGRESS_INTERVAL_MS) {
            sinceTold.restart();
            thread_.Tell(stop, [this, done, total] { emit Progressed(done, total); });
        }
        return true;
    }, [&](const QString& path) {
        // fileStarting is called on the worker thread itself, before the signal is queued.
        if (fileStarting)
            fileStarting(path);
        thread_.Tell(stop, [this, path] { emit FileStarted(path); });
    });
    outcome->carried = pipeline.Carried();
    // running_ is cleared on this object's thread together with the outcome, not when the worker
    // ends.
    thread_.Tell(stop, [this, outcome] {
        running_ = false;
        emit Finished(outcome);
    });
}
