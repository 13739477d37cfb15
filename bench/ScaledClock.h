#pragma once

#include <algorithm>
#include <limits>

#include <QElapsedTimer>
#include <QTimer>

#include "core/time/Clock.h"

// A clock that runs `scale` times faster than the machine's: the waits of a long run pass
// in a fraction of the time, in the order and proportions they would have.
class ScaledClock final : public Clock {
public:
    explicit ScaledClock(int scale) : scale_(scale), start_(QDateTime::currentDateTimeUtc()) { elapsed_.start(); }

    QDateTime NowUtc() const override { return start_.addMSecs(SteadyMs()); }
    qint64 SteadyMs() const override { return elapsed_.elapsed() * scale_; }
    std::unique_ptr<ClockTimer> MakeTimer(std::function<void()> action) override
    {
        return std::make_unique<Timer>(scale_, std::move(action));
    }
    int Scale() const { return scale_; }

private:
    class Timer final : public ClockTimer {
    public:
        Timer(int scale, std::function<void()> action) : scale_(scale)
        {
            timer_.setSingleShot(true);
            timer_.setTimerType(Qt::PreciseTimer);
            QObject::connect(&timer_, &QTimer::timeout, std::move(action));
        }
        void Start(qint64 delayMs) override
        {
            timer_.start(static_cast<int>(std::clamp<qint64>(delayMs / scale_, 0, std::numeric_limits<int>::max())));
        }
        void Stop() override { timer_.stop(); }
        bool IsActive() const override { return timer_.isActive(); }

    private:
        int scale_;
        QTimer timer_;
    };

    int scale_;
    QDateTime start_;
    QElapsedTimer elapsed_;
};
