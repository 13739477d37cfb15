#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/EventLoop.h"
#include "support/RunBeacons.h"

// A KISS server on 127.0.0.1 that takes one connection and sends to it.
class LoopbackKissServer {
public:
    LoopbackKissServer() { server_.listen(QHostAddress::LocalHost); }

    bool IsListening() const { return server_.isListening(); }
    bool Listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }
    void Close() { server_.close(); }
    quint16 Port() const { return server_.serverPort(); }
    // The conf.ini lines that point the window at this server.
    QByteArray ConfIni() const { return "TCP_SERVER=127.0.0.1\r\nTCP_PORT=" + QByteArray::number(Port()) + "\r\n"; }

    // Waits for the client to connect.
    bool Accept()
    {
        if (!server_.waitForNewConnection(PATIENCE_MS))
            return false;
        peer_ = server_.nextPendingConnection();
        return peer_ != nullptr;
    }
    // Queued for sending; the bytes go out while the event loop runs.
    void Send(const QByteArray& bytes) { peer_->write(bytes); }
    // Waits until what was sent has been handed to the system.
    bool WaitWritten() { return peer_->bytesToWrite() == 0 || peer_->waitForBytesWritten(PATIENCE_MS); }
    // The server ends the connection, as a TNC that restarts does.
    void Drop()
    {
        peer_->disconnectFromHost();
        if (peer_->state() != QAbstractSocket::UnconnectedState)
            peer_->waitForDisconnected(PATIENCE_MS);
    }
    // The client has gone: the connection has ended on this side too.
    bool PeerGone() const { return peer_ && peer_->state() == QAbstractSocket::UnconnectedState; }

private:
    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
};
