#pragma once

#include <random>
#include <vector>

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "support/HttpRequest.h"

// A SiDS server for the sharing soak, on 127.0.0.1, that misbehaves as real ones do. Each
// POST is answered, at random per try: 201 (80 %), 500 (8 %), a 201 after 12 s (3 %: later
// than the sharer waits, so the frame comes again), a 201 with a 1 MB body sent slowly
// (5 %), 301 (2 %), else 201; and 400 on every try for the frames it picks by their hex
// (2 %). Times are divided by the sharer's clock scale. Every try of every frame is kept.
class SoakSidsServer : public QObject {
public:
    enum class Answer { Created, ServerError, Late, SlowBody, Moved, Refused };
    struct Try {
        Answer answer;
        qint64 atMs;  // on the machine's clock, since the server started
    };

    explicit SoakSidsServer(int scale) : scale_(scale)
    {
        started_.start();
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* peer = server_.nextPendingConnection()) {
                connect(peer, &QTcpSocket::readyRead, this, [this, peer] { read(peer); });
                connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
                    buffers_.remove(peer);
                    peer->deleteLater();
                });
            }
        });
    }

    QUrl Url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(server_.serverPort())); }
    // Whether the server refuses this frame on every try.
    static bool Refuses(const QByteArray& hex) { return qHash(hex) % 50 == 0; }
    // Every try, by the frame's number (its first four bytes).
    const QHash<int, std::vector<Try>>& Tries() const { return tries_; }

private:
    Answer pick(const QByteArray& hex)
    {
        if (Refuses(hex))
            return Answer::Refused;
        const int r = std::uniform_int_distribution<int>(0, 99)(random_);
        return r < 80 ? Answer::Created : r < 88 ? Answer::ServerError : r < 91 ? Answer::Late
             : r < 96 ? Answer::SlowBody : r < 98 ? Answer::Moved : Answer::Created;
    }

    void read(QTcpSocket* peer)
    {
        QByteArray& buffer = buffers_[peer];
        buffer += peer->readAll();
        while (const std::optional<HttpRequest> request = TakeHttpRequest(buffer)) {
            const QByteArray hex = request->Form().queryItemValue(QStringLiteral("frame")).toLatin1();
            const Answer answer = pick(hex);
            tries_[hex.left(8).toInt(nullptr, 16)].push_back({answer, started_.elapsed()});
            respond(peer, answer);
        }
    }

    void respond(QTcpSocket* peer, Answer answer)
    {
        static const QByteArray created = "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n";
        switch (answer) {
        case Answer::Created: peer->write(created); break;
        case Answer::ServerError: peer->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"); break;
        case Answer::Refused: peer->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 16\r\n\r\nframe not valid\n"); break;
        case Answer::Moved:
            peer->write("HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:9/elsewhere/\r\nContent-Length: 0\r\n\r\n");
            break;
        case Answer::Late:
            QTimer::singleShot(12000 / scale_, peer, [peer] { peer->write(created); });
            break;
        case Answer::SlowBody: slowBody(peer); break;
        }
    }

    // 1 MB in pieces of 16 KB, one every 5 ms, for as long as the sharer reads.
    void slowBody(QTcpSocket* peer)
    {
        constexpr int SIZE = 1 << 20;
        constexpr int PIECE = 16 * 1024;
        peer->write("HTTP/1.1 201 Created\r\nContent-Length: " + QByteArray::number(SIZE) + "\r\n\r\n");
        auto* pieces = new QTimer(peer);
        auto sent = std::make_shared<int>(0);
        connect(pieces, &QTimer::timeout, peer, [peer, pieces, sent] {
            peer->write(QByteArray(PIECE, 'x'));
            if ((*sent += PIECE) >= SIZE)
                pieces->deleteLater();
        });
        pieces->start(5);
    }

    int scale_;
    QElapsedTimer started_;
    std::mt19937 random_{20261213};
    QHash<QTcpSocket*, QByteArray> buffers_;
    QHash<int, std::vector<Try>> tries_;
    QTcpServer server_;  // last: its connections tell of their end as it goes
};
