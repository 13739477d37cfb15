#pragma once

#include <deque>
#include <vector>

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

// A stand-in SiDS server on 127.0.0.1: a small HTTP/1.1 server that records every request
// and answers each with the next status of its script (201 once the script is used up); a
// status of 0 is no answer at all.
class StandInSidsServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query, as sent
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;

        QUrlQuery Query() const { return QUrlQuery(QUrl::fromEncoded("http://x" + target).query(QUrl::FullyEncoded)); }
        QUrlQuery Form() const { return QUrlQuery(QString::fromLatin1(body)); }
    };

    StandInSidsServer()
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = server_.nextPendingConnection())
                connect(peer, &QTcpSocket::readyRead, this, [this, peer] { read(peer); });
        });
    }

    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(server_.serverPort())); }
    void Answer(std::initializer_list<int> statuses) { script_.insert(script_.end(), statuses); }
    // Answers the oldest request held back.
    void AnswerHeld(int status)
    {
        if (held_.empty())
            return;
        if (QTcpSocket* peer = held_.front())
            respond(peer, status);
        held_.pop_front();
    }

    std::vector<Request> requests;

private:
    void read(QTcpSocket* peer)
    {
        QByteArray& buffer = buffers_[peer];
        buffer += peer->readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            Request request;
            const QList<QByteArray> head = buffer.left(headEnd).split('\n');
            const QList<QByteArray> requestLine = head.front().trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < head.size(); ++i) {
                const qsizetype colon = head[i].indexOf(':');
                if (colon > 0)
                    request.headers[head[i].left(colon).trimmed().toLower()] = head[i].mid(colon + 1).trimmed();
            }
            const qsizetype length = request.headers.value("content-length").toLongLong();
            if (buffer.size() < headEnd + 4 + length)
                return;
            request.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);
            requests.push_back(request);
            const int status = script_.empty() ? 201 : script_.front();
            if (!script_.empty())
                script_.pop_front();
            if (status > 0)
                respond(peer, status);
            else
                held_.push_back(peer);
        }
    }

    static void respond(QTcpSocket* peer, int status)
    {
        peer->write("HTTP/1.1 " + QByteArray::number(status) + " Stand-in\r\nContent-Length: 0\r\n\r\n");
    }

    QTcpServer server_;
    std::deque<int> script_;
    std::deque<QPointer<QTcpSocket>> held_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};
