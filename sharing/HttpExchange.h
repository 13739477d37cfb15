#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/time/Clock.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// How one HTTP request ended.
struct HttpOutcome {
    int status = 0;          // the HTTP status; 0 when no answer came
    QString error;           // why no answer came
    QByteArray body;         // the start of the reply, as much as was asked to be kept
    QByteArray location;     // the Location header of a redirect
    QByteArray retryAfter;   // the Retry-After header
    QByteArray link;         // the Link header: where further pages are
    // The reply was given up before its end (past the limit or the time): the connection
    // it came on still carries the rest, and must not serve another request.
    bool cut = false;
};

// One HTTP request with the limits a program that talks to servers it does not control
// needs: no redirect is followed (a 3xx is an answer like any other), the reply is read as
// it arrives and given up once it grows past `limit` bytes (its status still counts), and
// an answer whose status has not come within `timeoutMs` is no answer. Once the status has
// come, the time left only bounds how long the rest of the reply may take. Qt would read the
// rest of a reply given up, to use its connection again: the owner of an outcome that was
// cut drops its network manager, and its connections with it.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 timeoutMs;
        qint64 limit;   // bytes of reply read at most
        qint64 kept;    // bytes of reply kept in the outcome
    };
    using Done = std::function<void(const HttpOutcome&)>;

    // The request gets the manual redirect policy; `body` empty for a GET, else a POST.
    HttpExchange(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body, Limits limits,
                 Clock& clock, Done done);
    ~HttpExchange() override;

private:
    void readBody();
    void finish();

    Limits limits_;
    Done done_;
    QPointer<QNetworkReply> reply_;  // the network manager may go first
    std::unique_ptr<ClockTimer> timeout_;
    HttpOutcome outcome_;
    qint64 read_ = 0;
    bool finished_ = false;
    bool timedOut_ = false;
};
