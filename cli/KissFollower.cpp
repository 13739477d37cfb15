/*
 * Follows a KISS TCP server and connects again after drops. The constructor wires the socket's
 * connected, error and disconnected signals to connected() and dropped(), and adds the daily log
 * as a pipeline sink when a folder is given. dropped() drains what arrived, then either emits
 * Ended with `once` or has the retry timer call Start after a doubling wait. waiting_ folds
 * several signals for one loss into one.
 */
#include "cli/KissFollower.h"

#include <algorithm>

#include <QTextStream>

#include "core/RecordPipeline.h"

KissFollower::KissFollower(RecordPipeline& pipeline, const QString& server, quint16 port, const QString& dailyLogFolder,
                           bool once, QTextStream& err, Clock& clock)
    : pipeline_(pipeline), live_(pipeline, client_, LocaleText::System(), clock),
      server_(QStringLiteral("%1:%2").arg(server).arg(port)), once_(once), err_(err),
      retry_(clock.MakeTimer([this] { Start(); }))
{
    if (!dailyLogFolder.isEmpty()) {
        captureLog_ = std::make_unique<CaptureLog>(dailyLogFolder);
        pipeline_.AddSink(*captureLog_);
        connect(captureLog_.get(), &CaptureLog::Failed, this, [this](const QString& message) {
            err_ << "vornak-decode: " << message << Qt::endl;
        });
    }
    client_.SetServer(server, port);
    QAbstractSocket& socket = client_.Socket();
    connect(&socket, &QAbstractSocket::connected, this, &KissFollower::connected);
    // An error and a disconnection can both come for one loss; waiting_ makes the second one do
    // nothing.
    connect(&socket, &QAbstractSocket::errorOccurred, this, [this] { dropped(client_.Socket().errorString()); });
    connect(&socket, &QAbstractSocket::disconnected, this, [this] { dropped(QStringLiteral("the server closed the connection")); });
}

// The connection ends as its socket goes, after the parts that hear of it.
KissFollower::~KissFollower()
{
    // No socket signal reaches dropped() while the members it uses are being destroyed.
    disconnect(&client_.Socket(), nullptr, this, nullptr);
    if (captureLog_)
        pipeline_.RemoveSink(*captureLog_);
}

void KissFollower::Start()
{
    QString why;  // the server and port are checked before
    live_.Start(why);
    waiting_ = false;  // after Start: ending the old connection is no drop
}

void KissFollower::connected()
{
    // Only a connection that is made resets the wait.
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
    // For example, 1000, 2000, 4000 ... 32000, then 60000 instead of 64000, and 60000 from then
    // on.
    waitMs_ = std::min(2 * waitMs_, LONGEST_WAIT_MS);
}
