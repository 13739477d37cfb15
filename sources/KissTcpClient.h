#pragma once

#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <optional>

#include "sources/TcpKeepAlive.h"

// The TCP connection to a KISS server, reporting its state as the numbers 0..9 the
// connection display knows. It never reconnects by itself: after the server closes the
// connection or an error, the state stays until Close(). A connection is kept under TCP
// keepalive, so a server that vanishes without a word ends it with an error.
class KissTcpClient : public QObject {
    Q_OBJECT
public:
    enum State {
        Closed = 0,
        Open = 1,
        Listening = 2,
        ConnectionPending = 3,
        ResolvingHost = 4,
        HostResolved = 5,
        Connecting = 6,
        Connected = 7,
        PeerClosing = 8,
        Error = 9,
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
    int State() const;

    QTcpSocket& Socket() { return socket_; }

private:
    void onConnected();
    void onError(QAbstractSocket::SocketError error);

    QTcpSocket socket_;
    QString host_;
    std::optional<quint16> port_;
    std::optional<int> stickyState_;
    KeepAliveTimings keepAlive_;
};
