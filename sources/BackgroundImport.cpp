#include "sources/BackgroundImport.h"

#include <QElapsedTimer>

namespace {

constexpr qint64 PROGRESS_INTERVAL_MS = 50;

} // namespace

BackgroundImport::BackgroundImport(LocaleText locale, QObject* parent) : QObject(parent), locale_(std::move(locale)) {}

BackgroundImport::~BackgroundImport()
{
    Cancel();
}

void BackgroundImport::Cancel()
{
    ++job_;
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

void BackgroundImport::Start(const QStringList& files, ImportFormat format, const Reception& carried, RecordSink* alsoTo,
                             std::function<void(const QString& path)> fileStarting)
{
    Cancel();
    running_ = true;
    thread_ = std::thread(&BackgroundImport::run, this, files, format, carried, alsoTo, std::move(fileStarting), job_.load());
}

// On the import's own thread: everything it tells goes through the event loop of this
// object's thread, and only while the import is still the one that counts.
void BackgroundImport::run(const QStringList& files, ImportFormat format, const Reception& carried, RecordSink* alsoTo,
                           const std::function<void(const QString& path)>& fileStarting, unsigned job)
{
    const LocaleText locale = locale_;
    auto outcome = std::make_shared<ImportOutcome>();
    outcome->files = files;
    RecordPipeline pipeline(carried);
    pipeline.AddSink(outcome->records);
    if (alsoTo)
        pipeline.AddSink(*alsoTo);
    QElapsedTimer sinceTold;
    sinceTold.start();
    outcome->notes = ImportFiles(files, format, pipeline, locale, [&](qint64 done, qint64 total) {
        if (job_ != job)
            return false;
        if (sinceTold.elapsed() >= PROGRESS_INTERVAL_MS) {
            sinceTold.restart();
            QMetaObject::invokeMethod(this, [this, job, done, total] {
                if (job_ == job)
                    emit Progressed(done, total);
            }, Qt::QueuedConnection);
        }
        return true;
    }, [&](const QString& path) {
        if (fileStarting)
            fileStarting(path);
        QMetaObject::invokeMethod(this, [this, job, path] {
            if (job_ == job)
                emit FileStarted(path);
        }, Qt::QueuedConnection);
    });
    outcome->carried = pipeline.Carried();
    QMetaObject::invokeMethod(this, [this, job, outcome] {
        if (job_ != job)
            return;
        running_ = false;
        emit Finished(outcome);
    }, Qt::QueuedConnection);
}
