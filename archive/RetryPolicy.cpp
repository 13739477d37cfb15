#include "archive/RetryPolicy.h"

#include <algorithm>

#include "core/time/Clock.h"

RetryPolicy::RetryPolicy(Clock& clock, qint64 firstMs, qint64 longestMs)
    : clock_(clock), firstMs_(firstMs), longestMs_(longestMs), waitMs_(firstMs)
{
}

void RetryPolicy::Failed()
{
    const qint64 now = clock_.SteadyMs();
    if (!failingSinceMs_)
        failingSinceMs_ = now;
    dueMs_ = now + waitMs_;
    waitMs_ = std::min(2 * waitMs_, longestMs_);
}

void RetryPolicy::Succeeded()
{
    failingSinceMs_.reset();
    waitMs_ = firstMs_;
    dueMs_ = 0;
}

bool RetryPolicy::Due() const
{
    return MsUntilDue() == 0;
}

qint64 RetryPolicy::MsUntilDue() const
{
    return failingSinceMs_ ? std::max<qint64>(0, dueMs_ - clock_.SteadyMs()) : 0;
}

qint64 RetryPolicy::FailingForMs() const
{
    return failingSinceMs_ ? clock_.SteadyMs() - *failingSinceMs_ : 0;
}
