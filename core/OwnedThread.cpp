/*
 * Runs one job at a time on a std::jthread and queues the job's messages to its owner's thread.
 */
#include "core/OwnedThread.h"

#include <QMetaObject>
#include <QObject>

OwnedThread::OwnedThread(QObject* owner) : owner_(owner) {}

OwnedThread::~OwnedThread()
{
    Stop();
}

void OwnedThread::Start(Job job)
{
    // The previous job is stopped and joined first, so two jobs never run at once.
    Stop();
    thread_ = std::jthread(std::move(job));
}

void OwnedThread::RequestStop()
{
    thread_.request_stop();
}

void OwnedThread::Stop()
{
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void OwnedThread::Tell(const std::stop_token& job, std::function<void()> action) const
{
    // The lambda runs in the owner's event loop; Qt does not run it once the owner object has been
    // destroyed.
    QMetaObject::invokeMethod(owner_, [job, action = std::move(action)] {
        // The stop request is checked on delivery, so a message queued before Stop or RequestStop
        // is dropped.
        if (!job.stop_requested())
            action();
    }, Qt::QueuedConnection);
}
