/*
 * Wraps sd_notify to report the service's readiness, status and stopping. The watchdog is fed by a
 * clock timer that is started again after each feed, so feeds continue only while the event loop
 * runs its timers.
 */
#include "cli/SystemdNotifier.h"

#include <algorithm>

#include <systemd/sd-daemon.h>

namespace {

void notify(const QString& message)
{
    sd_notify(0, message.toUtf8().constData());
}

// A state is one line: a server's reason may hold line breaks.
QString oneLine(const QString& status)
{
    return status.simplified();
}

} // namespace

std::unique_ptr<SystemdNotifier> SystemdNotifier::ForThisProcess(Clock& clock)
{
    if (qEnvironmentVariableIsEmpty("NOTIFY_SOCKET"))
        return nullptr;
    return std::unique_ptr<SystemdNotifier>(new SystemdNotifier(clock));
}

SystemdNotifier::SystemdNotifier(Clock& clock) : watchdog_(clock.MakeTimer([this] { feedWatchdog(); }))
{
    // sd_watchdog_enabled gives microseconds, and dividing by 2000 gives half the interval in ms,
    // at least 1: 30000000 µs gives 15000 ms.
    if (uint64_t intervalUs = 0; sd_watchdog_enabled(0, &intervalUs) > 0)
        watchdogMs_ = std::max<qint64>(1, static_cast<qint64>(intervalUs / 2000));
}

void SystemdNotifier::Ready(const QString& status)
{
    sent_ = oneLine(status);
    notify(QStringLiteral("READY=1\nSTATUS=") + sent_);
    // Ready starts the feeding cycle; without a watchdog, feedWatchdog returns at once.
    feedWatchdog();
}

void SystemdNotifier::Status(const QString& status)
{
    const QString line = oneLine(status);
    if (line == sent_)
        return;
    sent_ = line;
    notify(QStringLiteral("STATUS=") + sent_);
}

void SystemdNotifier::Stopping()
{
    // The timer is stopped before STOPPING, so no WATCHDOG=1 follows it.
    watchdog_->Stop();
    notify(QStringLiteral("STOPPING=1"));
}

void SystemdNotifier::feedWatchdog()
{
    if (watchdogMs_ == 0)
        return;
    notify(QStringLiteral("WATCHDOG=1"));
    watchdog_->Start(watchdogMs_);
}
