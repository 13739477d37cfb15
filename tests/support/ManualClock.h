#pragma once

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <vector>

#include "core/time/Clock.h"

// A clock that stands still until the test moves it on; its timers fire inside Advance,
// in the order they fall due. Other threads may read it while the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime startUtc = QDateTime(QDate(2022, 1, 26), QTime(19, 39, 39, 123), Qt::UTC))
        : startUtc_(std::move(startUtc))
    {
    }

    QDateTime NowUtc() const override { return startUtc_.addMSecs(nowMs_); }
    qint64 SteadyMs() const override { return nowMs_; }
    std::unique_ptr<ClockTimer> MakeTimer(std::function<void()> action) override
    {
        return std::make_unique<Timer>(*this, std::move(action));
    }

    void Advance(qint64 ms)
    {
        const qint64 until = nowMs_ + ms;
        while (Timer* next = nextDue(until)) {
            nowMs_ = *next->due;
            next->due.reset();
            next->action();
        }
        nowMs_ = until;
    }

    // How long until the next timer falls due; none while none is started.
    std::optional<qint64> NextDueInMs() const
    {
        const Timer* next = nextDue(std::numeric_limits<qint64>::max());
        return next ? std::optional(*next->due - nowMs_) : std::nullopt;
    }

    // Timers started and not yet fired or stopped.
    int ActiveTimers() const
    {
        return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](const Timer* t) { return t->due.has_value(); }));
    }

private:
    struct Timer final : ClockTimer {
        Timer(ManualClock& clock, std::function<void()> act) : owner(clock), action(std::move(act))
        {
            owner.timers_.push_back(this);
        }
        ~Timer() override { std::erase(owner.timers_, this); }
        void Start(qint64 delayMs) override { due = owner.nowMs_ + std::max<qint64>(delayMs, 0); }
        void Stop() override { due.reset(); }
        bool IsActive() const override { return due.has_value(); }

        ManualClock& owner;
        std::function<void()> action;
        std::optional<qint64> due;
    };

    Timer* nextDue(qint64 until) const
    {
        Timer* next = nullptr;
        for (Timer* t : timers_) {
            if (t->due && *t->due <= until && (!next || *t->due < *next->due))
                next = t;
        }
        return next;
    }

    QDateTime startUtc_;
    std::atomic<qint64> nowMs_ = 0;
    std::vector<Timer*> timers_;
};
