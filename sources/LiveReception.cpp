#include "sources/LiveReception.h"

#include "core/RecordPipeline.h"
#include "core/time/TimeBase.h"
#include "sources/KissTcpClient.h"

LiveReception::LiveReception(RecordPipeline& pipeline, KissTcpClient& client, LocaleText locale, Clock& clock,
                             QObject* parent)
    : QObject(parent), pipeline_(pipeline), client_(client), locale_(std::move(locale)), clock_(clock)
{
    connect(&client_.Socket(), &QIODevice::readyRead, this, &LiveReception::readAvailable);
    pendingRead_.setSingleShot(true);
    connect(&pendingRead_, &QTimer::timeout, this, &LiveReception::readAvailable);
}

bool LiveReception::Start(QString& why)
{
    deframer_.Reset();
    if (client_.Connect())
        return true;
    why = client_.RemoteHost().isEmpty()
        ? QStringLiteral("No TCP server is set in conf.ini (TCP_SERVER)")
        : QStringLiteral("No valid TCP port is set in conf.ini (TCP_PORT, a number from 1 to 65535)");
    return false;
}

void LiveReception::Stop()
{
    pendingRead_.stop();
    client_.Close();
    deframer_.Reset();
}

void LiveReception::Drain()
{
    pendingRead_.stop();
    while (client_.Socket().bytesAvailable() > 0)
        readAvailable();
    pendingRead_.stop();
}

void LiveReception::readAvailable()
{
    const QByteArray bytes = client_.Socket().read(READ_CHUNK);
    if (client_.Socket().bytesAvailable() > 0)
        pendingRead_.start(0);
    bool decoded = false;
    deframer_.Feed(bytes, [this, &decoded](QByteArrayView frame) { decoded |= HandleFrame(frame); });
    if (decoded)
        emit BeaconsArrived();
}

bool LiveReception::HandleFrame(QByteArrayView rawFrame)
{
    const QByteArray frame = KissUnescape(rawFrame);
    // A KISS command byte, then the beacon.
    if (frame.size() != 1 + BeaconFormat::FRAME_LENGTH)
        return false;
    const QDateTime received = clock_.NowUtc();
    QByteArray asReceived;
    asReceived.reserve(rawFrame.size() + 2);
    asReceived.append(Kiss::FEND).append(rawFrame).append(Kiss::FEND);
    const QString stamp = UtcStamp(locale_, received);
    const qint64 receivedMs = received.toMSecsSinceEpoch();
    pipeline_.Frame(QByteArrayView(frame).sliced(1), Reception(stamp, receivedMs), asReceived);
    // What follows carries the stamp of the capture log's entry, " UTC" and all, as the log
    // read back gives it.
    pipeline_.Receive(Reception(stamp + QStringLiteral(" UTC"), receivedMs));
    return true;
}
