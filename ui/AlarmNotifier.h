#pragma once

#include <memory>

#include <QString>

#include "limits/AlarmTracker.h"

class QSystemTrayIcon;

// Tells a live alarm that starts or grows worse on the desktop, as a notification of the
// program's icon in the notification area, where the desktop has one; never a dialog that
// waits for an answer.
class AlarmNotifier {
public:
    AlarmNotifier();
    ~AlarmNotifier();

    // The notification's title and text: "VORNAK: Battery Volt red", "Below the red low
    // limit 6.6 V at 03:13:14 UTC".
    static std::pair<QString, QString> Words(const AlarmChange& change);
    // False where the desktop offers no notifications, or the change is an alarm's end.
    bool Tell(const AlarmChange& change);

private:
    std::unique_ptr<QSystemTrayIcon> icon_;  // made when first needed
};
