#include "sources/KissTcpClient.h"

#include <QDebug>

KissTcpClient::KissTcpClient(QObject* parent) : QObject(parent)
{
    socket_.setReadBufferSize(READ_BUFFER_SIZE);
    connect(&socket_, &QAbstractSocket::connected, this, &KissTcpClient::onConnected);
    connect(&socket_, &QAbstractSocket::errorOccurred, this, &KissTcpClient::onError);
}

void KissTcpClient::SetServer(const QString& host, std::optional<quint16> port)
{
    host_ = host;
    port_ = port;
}

bool KissTcpClient::Connect()
{
    socket_.abort();
    stickyState_.reset();
    if (host_.isEmpty() || !port_) {
        stickyState_ = Error;
        return false;
    }
    socket_.connectToHost(host_, *port_);
    return true;
}

void KissTcpClient::Close()
{
    stickyState_.reset();
    socket_.abort();
}

void KissTcpClient::onConnected()
{
    QString why;
    if (!EnableKeepAlive(socket_.socketDescriptor(), keepAlive_, why))
        qWarning().noquote() << "TCP keepalive is off for" << host_ << "- a dead link will not be noticed:" << why;
}

void KissTcpClient::onError(QAbstractSocket::SocketError error)
{
    stickyState_ = error == QAbstractSocket::RemoteHostClosedError ? PeerClosing : Error;
}

int KissTcpClient::State() const
{
    if (stickyState_)
        return *stickyState_;
    switch (socket_.state()) {
    case QAbstractSocket::UnconnectedState: return Closed;
    case QAbstractSocket::HostLookupState: return ResolvingHost;
    case QAbstractSocket::ConnectingState: return Connecting;
    case QAbstractSocket::ConnectedState: return Connected;
    case QAbstractSocket::BoundState: return Open;
    case QAbstractSocket::ListeningState: return Listening;
    case QAbstractSocket::ClosingState: return PeerClosing;
    }
    return Error;
}
