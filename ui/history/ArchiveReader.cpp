#include "ui/history/ArchiveReader.h"

#include <QFileInfo>

#include "archive/Archive.h"

ArchiveReader::ArchiveReader(ArchiveTarget target, QObject* parent)
    : QObject(parent), target_(std::move(target)), worker_(new QObject)
{
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
}

ArchiveReader::~ArchiveReader()
{
    thread_.quit();
    thread_.wait();
}

void ArchiveReader::Run(Job job, std::function<void()> done)
{
    QMetaObject::invokeMethod(worker_, [this, job = std::move(job), done = std::move(done)] {
        QString why;
        Archive* archive = open(why);
        job(archive, why);
        QMetaObject::invokeMethod(this, done);
    });
}

Archive* ArchiveReader::open(QString& why)
{
    if (archive_)
        return archive_.get();
    if (target_.kind == ArchiveTarget::Kind::Sqlite && !QFileInfo::exists(target_.location))
        return nullptr;
    std::unique_ptr<Archive> made = MakeArchive(target_);
    if (!made)
        return nullptr;
    if (!made->Open(why))
        return nullptr;
    archive_ = std::move(made);
    return archive_.get();
}
