/*
 * Keeps the one-line state of a following run. Each change of the client, archive, sharing or
 * MQTT, and each record taken, starts a single-shot zero-interval timer whose timeout emits
 * Changed. Text() builds the line from the connection, the beacon count and the optional parts
 * present.
 */
#include "cli/FollowState.h"

#include <QLocale>

#include "archive/ArchiveStateText.h"
#include "archive/ArchiveWriter.h"
#include "cli/DecoderSharing.h"
#include "mqtt/MqttPublisher.h"

FollowState::FollowState(KissTcpClient& client, const ArchiveWriter* archive, DecoderSharing* sharing, const MqttPublisher* mqtt)
    : client_(client), archive_(archive), sharing_(sharing), mqtt_(mqtt)
{
    // Starting this timer again while it is pending only reschedules it, so 50 beacons decoded in
    // one turn of the loop give one Changed.
    changed_.setSingleShot(true);
    changed_.setInterval(0);
    connect(&changed_, &QTimer::timeout, this, &FollowState::Changed);
    const auto change = [this] { changed_.start(); };
    connect(&client_, &KissTcpClient::StateChanged, this, change);
    if (archive_)
        connect(archive_, &ArchiveWriter::StateChanged, this, change);
    // Sharing that did not start has no sharer to watch; Text() still shows "not sharing".
    if (sharing_ && sharing_->IsRunning())
        connect(&sharing_->Sharer(), &SidsSharer::StateChanged, this, change);
    if (mqtt_)
        connect(mqtt_, &MqttPublisher::StateChanged, this, change);
}

void FollowState::Take(const TelemetryRecord&)
{
    ++beacons_;
    changed_.start();
}

QString FollowState::Text() const
{
    const QLocale english(QLocale::English);
    // The English locale groups digits ("12,345"); exactly one gives "1 beacon".
    QStringList parts{connection(), QStringLiteral("%1 %2").arg(english.toString(beacons_),
                                                                beacons_ == 1 ? QStringLiteral("beacon") : QStringLiteral("beacons"))};
    if (archive_)
        parts << ArchiveStateText(*archive_, archive_->State());
    if (sharing_)
        parts << (sharing_->IsRunning() ? sharing_->Sharer().StateText() : QStringLiteral("not sharing"));
    if (mqtt_)
        parts << mqtt_->StateText();
    return parts.join(QStringLiteral("; "));
}

QString FollowState::connection() const
{
    // Port 0 is shown when the client has none.
    const QString server = QStringLiteral("%1:%2").arg(client_.RemoteHost()).arg(client_.RemotePort().value_or(0));
    switch (client_.State()) {
    case KissTcpClient::Connected: return QStringLiteral("connected to ") + server;
    case KissTcpClient::ResolvingHost:
    case KissTcpClient::Connecting: return QStringLiteral("connecting to ") + server;
    case KissTcpClient::Error: return QStringLiteral("not connected to %1: %2").arg(server, client_.Socket().errorString());
    // Closed and closing fall through to the plain "not connected".
    case KissTcpClient::Closed:
    case KissTcpClient::PeerClosing: break;
    }
    return QStringLiteral("not connected to ") + server;
}
