#include "sources/LiveReception.h"

#include "core/BeaconDecoder.h"
#include "core/ByteConversions.h"
#include "core/Telemetry.h"
#include "core/time/TimeBase.h"
#include "sources/DailyLog.h"
#include "sources/FrameSourceHost.h"
#include "sources/KissTcpClient.h"

LiveReception::LiveReception(Telemetry& telemetry, FrameSourceHost& host, KissTcpClient& client,
                             QString dailyLogFolder, Clock& clock, QObject* parent)
    : QObject(parent), telemetry_(telemetry), host_(host), client_(client),
      dailyLogFolder_(std::move(dailyLogFolder)), clock_(clock),
      pendingRefresh_(clock.MakeTimer([this] { refreshView(); }))
{
    connect(&client_.Socket(), &QIODevice::readyRead, this, &LiveReception::readAvailable);
    pendingRead_.setSingleShot(true);
    connect(&pendingRead_, &QTimer::timeout, this, &LiveReception::readAvailable);
}

bool LiveReception::Start()
{
    dropReported_ = false;
    telemetry_.Store.ClearRecords();
    return Reconnect();
}

bool LiveReception::Reconnect()
{
    deframer_.Reset();
    if (client_.Connect()) {
        if (!dailyLogFolder_.isEmpty())
            host_.SetStatus(QStringLiteral("Frames are logged to %1").arg(CaptureLogPath()));
        return true;
    }
    host_.SetStatus(client_.RemoteHost().isEmpty()
                        ? QStringLiteral("No TCP server is set in conf.ini (TCP_SERVER)")
                        : QStringLiteral("No valid TCP port is set in conf.ini (TCP_PORT, a number from 1 to 65535)"));
    return false;
}

void LiveReception::Stop()
{
    pendingRead_.stop();
    client_.Close();
    deframer_.Reset();
    if (pendingRefresh_->IsActive()) {
        pendingRefresh_->Stop();
        refreshView();
    }
}

QString LiveReception::CaptureLogPath() const
{
    return DailyLogPath(dailyLogFolder_, UtcStamp(telemetry_.Locale, clock_.NowUtc()));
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
    if (!decoded || pendingRefresh_->IsActive())
        return;
    const qint64 since = lastRefreshMs_ ? clock_.SteadyMs() - *lastRefreshMs_ : MIN_REFRESH_INTERVAL_MS;
    if (since >= MIN_REFRESH_INTERVAL_MS)
        refreshView();
    else
        pendingRefresh_->Start(MIN_REFRESH_INTERVAL_MS - since);
}

void LiveReception::refreshView()
{
    lastRefreshMs_ = clock_.SteadyMs();
    host_.ReselectField();
}

bool LiveReception::HandleFrame(QByteArrayView rawFrame)
{
    const QByteArray frame = KissUnescape(rawFrame);
    if (frame.size() != Kiss::BEACON_FRAME_LENGTH)
        return false;

    const QDateTime received = clock_.NowUtc();
    telemetry_.RxTimeText = UtcStamp(telemetry_.Locale, received);
    for (qsizetype k = 0; k < frame.size(); ++k)
        telemetry_.FrameBytes.Store(static_cast<int>(k), static_cast<std::uint8_t>(frame[k]));
    if (host_.KeepsLog()) {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                     static_cast<std::size_t>(frame.size()));
        host_.AppendLog(QStringLiteral(" | len:  | %1").arg(frame.size(), 3, 10, QLatin1Char('0')));
        host_.AppendLog(telemetry_.RxTimeText + QStringLiteral(" | ") + BytesToHex(bytes.subspan(1)));
    }

    DecodeBeacon(telemetry_, host_.Listener());
    host_.RecordDecoded(telemetry_.Store.RecordCount());
    emit BeaconDecoded(frame.sliced(1), received);
    if (dailyLogFolder_.isEmpty())
        return true;

    QByteArray block;
    block.reserve(rawFrame.size() + 2);
    block.append(Kiss::FEND).append(rawFrame).append(Kiss::FEND);
    const DailyLogResult logged =
        AppendDailyLog(dailyLogFolder_, block, telemetry_, clock_.NowUtc());
    QString status = logged.written
                         ? QStringLiteral("%1 bytes has been added to %2").arg(block.size()).arg(logged.path)
                         : QStringLiteral("could not write %1: %2").arg(logged.path, logged.error);
    if (!logged.written)
        emit DailyLogFailed(status);
    if (!dropReported_ && telemetry_.Store.DroppedCount() > 0) {
        dropReported_ = true;
        status += QStringLiteral(" (store full: the oldest records are dropped, the newest %1 kept)")
                      .arg(TlmStore::MAX_RECORDS);
    }
    host_.SetStatus(status);
    return true;
}
