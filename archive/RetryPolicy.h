#pragma once

#include <optional>

#include <QtGlobal>

class Clock;

// When to try again something that failed: after `firstMs`, then twice as long each time
// up to `longestMs`, on the clock it is given, so that waits are tested without waiting.
// It also knows how long the failures have lasted, for a bound on waiting for them.
class RetryPolicy {
public:
    RetryPolicy(Clock& clock, qint64 firstMs, qint64 longestMs);

    void Failed();
    void Succeeded();

    bool IsFailing() const { return failingSinceMs_.has_value(); }
    // Due now, or never failed.
    bool Due() const;
    // Milliseconds until the next try is due; 0 when due.
    qint64 MsUntilDue() const;
    // Since the first failure of the present run of failures; 0 while not failing.
    qint64 FailingForMs() const;

private:
    Clock& clock_;
    qint64 firstMs_;
    qint64 longestMs_;
    qint64 waitMs_;
    qint64 dueMs_ = 0;
    std::optional<qint64> failingSinceMs_;
};
