#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include <QObject>
#include <QStringList>

#include "core/OwnedThread.h"
#include "core/TlmStore.h"
#include "core/time/LocaleText.h"
#include "sources/ImportBatch.h"

// What a finished import brings: the newest records (the store's bound) and how many
// more it read, the reception it ended with, and a note for every file it could not read.
struct ImportOutcome {
    QStringList files;
    TlmStore records;
    Reception carried;
    QStringList notes;
};

// Imports files on a thread of its own, so that the window goes on while a long import
// runs: one import at a time, a new one cancelling the one running, and nothing of a
// cancelled import reaches anyone. Progress and the outcome are told on the thread this
// object lives on.
class BackgroundImport : public QObject {
    Q_OBJECT
public:
    explicit BackgroundImport(LocaleText locale, QObject* parent = nullptr);
    // Cancels the import that runs and waits for its thread.
    ~BackgroundImport() override;

    // Reads `files` in this order into a store of its own, the reception carried in from
    // `carried`. Every record goes to `alsoTo` as well (on the import's thread), which hears
    // through `fileStarting` of each file as its reading begins.
    void Start(const QStringList& files, ImportFormat format, const Reception& carried, RecordSink* alsoTo = nullptr,
               std::function<void(const QString& path)> fileStarting = {});
    void Cancel();
    bool IsRunning() const { return running_; }

signals:
    // A file's reading begins.
    void FileStarted(const QString& path);
    // Bytes read of all the files' sizes, at most every 50 ms.
    void Progressed(qint64 done, qint64 total);
    void Finished(const std::shared_ptr<const ImportOutcome>& outcome);

private:
    void run(const std::stop_token& stop, const QStringList& files, ImportFormat format, const Reception& carried,
             RecordSink* alsoTo, const std::function<void(const QString& path)>& fileStarting);

    LocaleText locale_;
    bool running_ = false;
    // Last: it ends before anything the import uses.
    OwnedThread thread_;
};
