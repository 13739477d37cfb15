#pragma once

#include <memory>

#include <QString>

#include "core/time/Clock.h"

// Tells systemd how a service started with Type=notify is doing (sd_notify): ready, its
// state as one line for `systemctl status`, and that it is stopping. While the unit has a
// watchdog (WatchdogSec=), it is fed at half its interval from the event loop, so a
// decoder whose loop hangs is restarted.
class SystemdNotifier {
public:
    // None when the process was not started by a service manager that listens (no
    // NOTIFY_SOCKET): then nothing is sent.
    static std::unique_ptr<SystemdNotifier> ForThisProcess(Clock& clock = Clock::System());

    void Ready(const QString& status);
    // Sent only when it differs from the last state sent.
    void Status(const QString& status);
    void Stopping();

private:
    explicit SystemdNotifier(Clock& clock);
    void feedWatchdog();

    QString sent_;
    qint64 watchdogMs_ = 0;
    std::unique_ptr<ClockTimer> watchdog_;
};
