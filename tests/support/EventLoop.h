#pragma once

#include <QEventLoop>
#include <QTimer>

// How long a test waits for what must happen: only a failing test waits that long, so it
// is generous enough for a sanitizer build on a busy machine.
constexpr int PATIENCE_MS = 30000;

// Runs the event loop as the program does, until `done` holds or `timeoutMs` passes.
// QTest::qWaitFor sleeps 10 ms between its turns, which would slow a stream of reads
// to a crawl.
template <typename Predicate>
bool runEventLoopUntil(Predicate done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
