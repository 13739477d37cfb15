#include "sources/LiveReconnection.h"

#include <algorithm>

#include "sources/KissTcpClient.h"
#include "sources/LiveReception.h"

LiveReconnection::LiveReconnection(LiveReception& live, Clock& clock, QObject* parent)
    : QObject(parent), live_(live), client_(live.Client()), second_(clock.MakeTimer([this] { tick(); }))
{
    // The socket tells every end it did not ask for, a server's close included, as an error.
    QAbstractSocket& socket = client_.Socket();
    connect(&socket, &QAbstractSocket::connected, this, [this] { nextWaitS_ = FIRST_WAIT_S; });
    connect(&socket, &QAbstractSocket::errorOccurred, this, [this] { dropped(client_.Socket().errorString()); });
}

void LiveReconnection::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled && secondsLeft_) {
        second_->Stop();
        secondsLeft_.reset();
        emit WaitChanged();
    }
}

bool LiveReconnection::Start(QString& why)
{
    on_ = true;
    nextWaitS_ = FIRST_WAIT_S;
    return live_.Start(why);
}

void LiveReconnection::Stop()
{
    on_ = false;
    second_->Stop();
    secondsLeft_.reset();
    live_.Stop();
}

void LiveReconnection::dropped(const QString& why)
{
    if (!on_ || !enabled_ || secondsLeft_)
        return;
    live_.Drain();  // what the server sent before it went is decoded all the same
    secondsLeft_ = nextWaitS_;
    nextWaitS_ = std::min(2 * nextWaitS_, LONGEST_WAIT_S);
    second_->Start(1000);
    emit Dropped(why);
    emit WaitChanged();
}

void LiveReconnection::tick()
{
    if (--*secondsLeft_ > 0) {
        second_->Start(1000);
    } else {
        secondsLeft_.reset();
        QString why;
        live_.Start(why);
    }
    emit WaitChanged();
}
