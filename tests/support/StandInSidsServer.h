#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include "support/HttpRequest.h"

// A stand-in SiDS server on 127.0.0.1: a small HTTP/1.1 server that records every request
// and answers each with the next reply of its script (201 once the script is used up); a
// status of 0 is no answer at all.
class StandInSidsServer : public QObject {
public:
    struct Reply {
        int status = 201;
        QByteArray headers;  // further header lines, each ending in CR LF
        QByteArray body;
        bool endless = false;  // the body never ends: the server sends for as long as it is read
    };

    using Request = HttpRequest;

    StandInSidsServer()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = server_.nextPendingConnection()) {
                ++connections;
                connect(peer, &QTcpSocket::readyRead, this, [this, peer] { read(peer); });
            }
        });
    }

    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(server_.serverPort())); }
    void Answer(std::initializer_list<int> statuses)
    {
        for (const int status : statuses)
            script_.push_back(Reply{status, {}, {}, false});
    }
    void Answer(const Reply& reply) { script_.push_back(reply); }
    // Answers the oldest request held back.
    void AnswerHeld(int status)
    {
        if (held_.empty())
            return;
        if (QTcpSocket* peer = held_.front())
            respond(peer, Reply{status, {}, {}, false});
        held_.pop_front();
    }

    // Answers the requests it gives a reply for itself, before the script and unrecorded.
    std::function<std::optional<Reply>(const Request&)> answersItself;
    std::vector<Request> requests;
    int connections = 0;
    // Bytes of endless bodies handed to the system so far.
    qint64 endlessBytes = 0;

private:
    void read(QTcpSocket* peer)
    {
        QByteArray& buffer = buffers_[peer];
        buffer += peer->readAll();
        while (std::optional<Request> request = TakeHttpRequest(buffer)) {
            if (const std::optional<Reply> own = answersItself ? answersItself(*request) : std::nullopt) {
                respond(peer, *own);
                continue;
            }
            requests.push_back(*request);
            const Reply reply = script_.empty() ? Reply{} : script_.front();
            if (!script_.empty())
                script_.pop_front();
            if (reply.status > 0)
                respond(peer, reply);
            else
                held_.push_back(peer);
        }
    }

    void respond(QTcpSocket* peer, const Reply& reply)
    {
        const QByteArray status = "HTTP/1.1 " + QByteArray::number(reply.status) + " Stand-in\r\n" + reply.headers;
        if (!reply.endless) {
            peer->write(status + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
            return;
        }
        // No length: the body lasts until the connection ends, and more follows whatever is sent.
        peer->write(status + "Connection: close\r\n\r\n");
        const QByteArray block(64 * 1024, 'x');
        connect(peer, &QTcpSocket::bytesWritten, peer, [peer, block, this] {
            if (peer->bytesToWrite() < block.size()) {
                peer->write(block);
                endlessBytes += block.size();
            }
        });
        peer->write(block);
    }


    QTcpServer server_;
    std::deque<Reply> script_;
    std::deque<QPointer<QTcpSocket>> held_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};
