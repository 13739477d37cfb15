#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/time/Clock.h"

class KissTcpClient;
class LiveReception;

// The window's live client finding its way back: while it is on and reconnecting is
// enabled, a connection that drops or cannot be made is tried again after 1, 2, 4 ...
// seconds, at most 60 s apart; one that was established starts the waits at 1 s again.
// A reconnection keeps the store's records and the daily log. Disabled, a drop stays as
// the client reports it until the user starts again.
class LiveReconnection : public QObject {
    Q_OBJECT
public:
    static constexpr int FIRST_WAIT_S = 1;
    static constexpr int LONGEST_WAIT_S = 60;

    LiveReconnection(LiveReception& live, Clock& clock, QObject* parent = nullptr);

    // Applies from the next drop; disabling ends a wait under way.
    void SetEnabled(bool enabled);
    // The user turns the live client on: the server is connected. False, with why, when no
    // server or port is set: an error no wait can mend.
    bool Start(QString& why);
    // The user turns it off: no wait, no connection.
    void Stop();
    // The whole seconds until the next try, while waiting for it.
    std::optional<int> SecondsLeft() const { return secondsLeft_; }

signals:
    // The connection ended or could not be made, `why` as the system says it; a wait
    // of SecondsLeft() has begun.
    void Dropped(const QString& why);
    // The wait counted a second down, or ended with a new try.
    void WaitChanged();

private:
    void dropped(const QString& why);
    void tick();

    LiveReception& live_;
    KissTcpClient& client_;
    std::unique_ptr<ClockTimer> second_;
    bool enabled_ = true;
    bool on_ = false;
    int nextWaitS_ = FIRST_WAIT_S;
    std::optional<int> secondsLeft_;
};
