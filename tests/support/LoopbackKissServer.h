#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/EventLoop.h"
#include "support/RunBeacons.h"

// A KISS server on 127.0.0.1, or another address of the machine, that takes one
// connection at a time and sends to it.
class LoopbackKissServer {
public:
    explicit LoopbackKissServer(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) : address_(address)
    {
        server_.listen(address_);
    }

    bool IsListening() const { return server_.isListening(); }
    bool Listen(quint16 port) { return server_.listen(address_, port); }
    void Close() { server_.close(); }
    quint16 Port() const { return server_.serverPort(); }
    // The conf.ini lines that point the window at this server.
    QByteArray ConfIni() const
    {
        return "TCP_SERVER=" + address_.toString().toLatin1() + "\r\nTCP_PORT=" + QByteArray::number(Port()) + "\r\n";
    }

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
    QHostAddress address_;
    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
};
