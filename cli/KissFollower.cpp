#include "cli/KissFollower.h"

#include <algorithm>

#include <QTextStream>

KissFollower::KissFollower(Telemetry& telemetry, FrameSourceHost& host, const QString& server, quint16 port,
                           const QString& dailyLogFolder, bool once, QTextStream& err, Clock& clock)
    : live_(telemetry, host, client_, dailyLogFolder, clock),
      server_(QStringLiteral("%1:%2").arg(server).arg(port)), once_(once), err_(err),
      retry_(clock.MakeTimer([this] { Start(); }))
{
    client_.SetServer(server, port);
    QAbstractSocket& socket = client_.Socket();
    connect(&socket, &QAbstractSocket::connected, this, &KissFollower::connected);
    connect(&socket, &QAbstractSocket::errorOccurred, this, [this] { dropped(client_.Socket().errorString()); });
    connect(&socket, &QAbstractSocket::disconnected, this, [this] { dropped(QStringLiteral("the server closed the connection")); });
    connect(&live_, &LiveReception::DailyLogFailed, this, [this](const QString& message) {
        err_ << "vornak-decode: " << message << Qt::endl;
    });
}

// The connection ends as its socket goes, after the parts that hear of it.
KissFollower::~KissFollower()
{
    disconnect(&client_.Socket(), nullptr, this, nullptr);
}

void KissFollower::Start()
{
    live_.Start();
    waiting_ = false;  // after Start: ending the old connection is no drop
}

void KissFollower::connected()
{
    waitMs_ = FIRST_WAIT_MS;
    err_ << "vornak-decode: connected to " << server_ << Qt::endl;
}

void KissFollower::dropped(const QString& why)
{
    if (waiting_)
        return;
    waiting_ = true;
    live_.Drain();  // what the server sent before it went is decoded all the same
    if (once_) {
        err_ << "vornak-decode: connection to " << server_ << " ended: " << why << Qt::endl;
        emit Ended(1);
        return;
    }
    err_ << "vornak-decode: connection to " << server_ << " ended: " << why << "; connecting again in "
         << waitMs_ / 1000 << " s" << Qt::endl;
    retry_->Start(waitMs_);
    waitMs_ = std::min(2 * waitMs_, LONGEST_WAIT_MS);
}
