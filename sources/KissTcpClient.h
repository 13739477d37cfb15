#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <optional>

#include "sources/TcpKeepAlive.h"

// The TCP connection to a KISS server, reporting its state as it changes. It never
// reconnects by itself: after the server closes the connection or an error, the state
// stays until Close(). A connection is kept under TCP keepalive, so a server that
// vanishes without a word ends it with an error.
class KissTcpClient : public QObject {
    Q_OBJECT
public:
    enum ConnectionState {
        Closed,
        ResolvingHost,
        Connecting,
        Connected,
        PeerClosing,
        Error,
    };

    // Received bytes held unread at most: a server that sends faster than frames are
    // handled is held back by TCP instead of filling memory.
    static constexpr qint64 READ_BUFFER_SIZE = 256 * 1024;

    explicit KissTcpClient(QObject* parent = nullptr);

    void SetServer(const QString& host, std::optional<quint16> port);
    // For the connections made from now on.
    void SetKeepAliveTimings(const KeepAliveTimings& timings) { keepAlive_ = timings; }
    const QString& RemoteHost() const { return host_; }
    std::optional<quint16> RemotePort() const { return port_; }

    // False, with the state Error, when no host or port is configured.
    bool Connect();
    void Close();
    ConnectionState State() const { return state_; }

    QTcpSocket& Socket() { return socket_; }

signals:
    void StateChanged(KissTcpClient::ConnectionState state);

private:
    void onConnected();
    void onError(QAbstractSocket::SocketError error);
    // Takes the state, and tells of it when it is new.
    void follow(ConnectionState state);

    QTcpSocket socket_;
    QString host_;
    std::optional<quint16> port_;
    ConnectionState state_ = Closed;
    // The server closed the connection or an error ended it: that stays the state, whatever
    // the socket goes through, until Close() or Connect().
    bool ended_ = false;
    KeepAliveTimings keepAlive_;
};
