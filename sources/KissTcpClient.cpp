/*
 * Wraps a QTcpSocket for a KISS server and reduces its states to ConnectionState. A change is told
 * only when the state differs from the last one. Once an error or a remote close has set an ending
 * state, ended_ holds it against further socket changes. Only Connect or Close clears it.
 * Keepalive is switched on for each connection once it is made.
 */
#include "sources/KissTcpClient.h"

#include <QDebug>

namespace {

// Unconnected is left out: Close() or the error that ended the connection says which it is.
// A client's socket is never bound or listening.
std::optional<KissTcpClient::ConnectionState> stateOf(QAbstractSocket::SocketState state)
{
    // Unconnected maps to none, so the state that Close or the error set is kept.
    switch (state) {
    case QAbstractSocket::HostLookupState: return KissTcpClient::ResolvingHost;
    case QAbstractSocket::ConnectingState: return KissTcpClient::Connecting;
    case QAbstractSocket::ConnectedState: return KissTcpClient::Connected;
    case QAbstractSocket::ClosingState: return KissTcpClient::PeerClosing;
    default: return std::nullopt;
    }
}

} // namespace

KissTcpClient::KissTcpClient(QObject* parent) : QObject(parent)
{
    // Bounding the buffer makes TCP hold the server back, instead of memory growing.
    socket_.setReadBufferSize(READ_BUFFER_SIZE);
    connect(&socket_, &QAbstractSocket::connected, this, &KissTcpClient::onConnected);
    connect(&socket_, &QAbstractSocket::errorOccurred, this, &KissTcpClient::onError);
    connect(&socket_, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState socketState) {
        const std::optional<ConnectionState> state = stateOf(socketState);
        // After an error or a remote close, the socket's later changes, such as ClosingState, do
        // not replace that state.
        if (state && !ended_)
            follow(*state);
    });
}

void KissTcpClient::SetServer(const QString& host, std::optional<quint16> port)
{
    host_ = host;
    port_ = port;
}

bool KissTcpClient::Connect()
{
    // Any earlier connection is dropped first. Its move to Unconnected maps to no state.
    socket_.abort();
    if (host_.isEmpty() || !port_) {
        // ended_ is set, so that Error stays in place.
        ended_ = true;
        follow(Error);
        return false;
    }
    // Cleared before connecting, so the new attempt's states are followed.
    ended_ = false;
    socket_.connectToHost(host_, *port_);
    return true;
}

void KissTcpClient::Close()
{
    // The flag is cleared and then Closed is told after the abort, so Closed replaces any ending
    // state.
    ended_ = false;
    socket_.abort();
    follow(Closed);
}

void KissTcpClient::onConnected()
{
    QString why;
    // A failure only warns, and the connection goes on without keepalive.
    if (!EnableKeepAlive(socket_.socketDescriptor(), keepAlive_, why))
        qWarning().noquote() << "TCP keepalive is off for" << host_ << "- a dead link will not be noticed:" << why;
}

void KissTcpClient::onError(QAbstractSocket::SocketError error)
{
    // The flag is set before the state is told, so the socket changes that follow are ignored.
    ended_ = true;
    follow(error == QAbstractSocket::RemoteHostClosedError ? PeerClosing : Error);
}

void KissTcpClient::follow(ConnectionState state)
{
    if (state == state_)
        return;
    state_ = state;
    emit StateChanged(state);
}
