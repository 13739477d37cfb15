#pragma once

#include <functional>
#include <memory>

#include <QDateTime>

// A single-shot timer of a Clock: its action runs once, the given time after Start,
// unless it is stopped or started again first.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void Start(qint64 delayMs) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

// The time that code whose behaviour depends on it (throttles, waits, timeouts, stamps)
// is handed, so that tests can set it and move it on instead of waiting.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime NowUtc() const = 0;
    // Milliseconds on a steady count that never goes back.
    virtual qint64 SteadyMs() const = 0;
    // `action` runs on the thread's event loop when the timer expires.
    virtual std::unique_ptr<ClockTimer> MakeTimer(std::function<void()> action) = 0;

    // The machine's clock and Qt's timers.
    static Clock& System();
};
