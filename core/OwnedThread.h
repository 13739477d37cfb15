#pragma once

#include <functional>
#include <stop_token>
#include <thread>

class QObject;

// A background thread that belongs to one object, the program's one way of working off
// the window's thread. Its job hears through a stop token when to stop; the thread is asked
// to stop and joined when its owner starts another job or ends, and is never detached. What
// the job tells goes to the owner's thread through the owner's event loop, and is dropped
// when the job has been asked to stop by then or the owner is gone.
class OwnedThread {
public:
    using Job = std::function<void(std::stop_token)>;

    explicit OwnedThread(QObject* owner);
    ~OwnedThread();
    OwnedThread(const OwnedThread&) = delete;
    OwnedThread& operator=(const OwnedThread&) = delete;

    // Stops the job running, if any, then starts `job`.
    void Start(Job job);
    // Asks the job to stop, without waiting.
    void RequestStop();
    // Asks the job to stop and waits for its end.
    void Stop();

    // From the job: `action` on the owner's thread, unless `job` is stopped by then.
    void Tell(const std::stop_token& job, std::function<void()> action) const;

private:
    QObject* owner_;
    std::jthread thread_;
};
