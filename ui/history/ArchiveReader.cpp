/*
 * Runs queued jobs one at a time on its own thread against an archive that is opened on first use
 * and kept open after. Each job's done callback is passed back through thread_.Tell.
 */
#include "ui/history/ArchiveReader.h"

#include <QFileInfo>

#include "archive/Archive.h"

ArchiveReader::ArchiveReader(ArchiveTarget target, QObject* parent) : QObject(parent), target_(std::move(target)), thread_(this)
{
    thread_.Start([this](std::stop_token stop) { work(stop); });
}

ArchiveReader::~ArchiveReader()
{
    thread_.Stop();
}

void ArchiveReader::Run(Job job, std::function<void()> done)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(job), std::move(done));
    }
    jobsChanged_.notify_all();
}

void ArchiveReader::work(const std::stop_token& stop)
{
    for (;;) {
        std::pair<Job, std::function<void()>> next;
        {
            std::unique_lock lock(mutex_);
            // The wait ends on a new job or on stop. On stop it returns, and the jobs still queued
            // never run.
            if (!jobsChanged_.wait(lock, stop, [this] { return !jobs_.empty(); }))
                return;
            next = std::move(jobs_.front());
            jobs_.pop_front();
        }
        QString why;
        // A failed open leaves archive_ empty, so each later job tries to open it again.
        Archive* archive = open(stop, why);
        next.first(archive, why);
        thread_.Tell(stop, std::move(next.second));
    }
}

Archive* ArchiveReader::open(const std::stop_token& stop, QString& why)
{
    if (archive_)
        return archive_.get();
    // A SQLite file that is not there is never created: the job gets null with why empty.
    if (target_.kind == ArchiveTarget::Kind::Sqlite && !QFileInfo::exists(target_.location))
        return nullptr;
    std::unique_ptr<Archive> made = MakeArchive(target_, {stop, {}, nullptr});
    if (!made)
        return nullptr;
    if (!made->Open(why))
        return nullptr;
    archive_ = std::move(made);
    return archive_.get();
}
