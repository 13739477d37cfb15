/*
 * Backs Clock::System with Qt: a QElapsedTimer started when the clock is built gives the steady
 * count, QDateTime gives the wall time, and each MakeTimer wraps a single-shot QTimer whose
 * timeout runs the given action. The system clock is one function-local static, built on first
 * use.
 */
#include "core/time/Clock.h"

#include <algorithm>
#include <limits>

#include <QElapsedTimer>
#include <QTimer>

namespace {

class SystemTimer final : public ClockTimer {
public:
    explicit SystemTimer(std::function<void()> action)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, std::move(action));
    }
    void Start(qint64 delayMs) override
    {
        // QTimer takes an int, so the delay is clamped to 0..INT_MAX ms: a negative delay fires at
        // the next event-loop turn, and a longer one is cut to about 24.8 days.
        timer_.start(static_cast<int>(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max())));
    }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

class SystemClock final : public Clock {
public:
    SystemClock() { steady_.start(); }
    QDateTime NowUtc() const override { return QDateTime::currentDateTimeUtc(); }
    qint64 SteadyMs() const override { return steady_.elapsed(); }
    std::unique_ptr<ClockTimer> MakeTimer(std::function<void()> action) override
    {
        return std::make_unique<SystemTimer>(std::move(action));
    }

private:
    QElapsedTimer steady_;
};

} // namespace

Clock& Clock::System()
{
    static SystemClock clock;
    return clock;
}
