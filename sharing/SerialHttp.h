#pragma once

#include <memory>

#include <QByteArray>
#include <QNetworkAccessManager>

#include "sharing/HttpExchange.h"

// One HTTP request at a time, on a network manager of its own so that its connection is
// kept alive from one request to the next. A reply cut short takes its connection with it:
// the manager is replaced. The request in flight goes before the manager that holds it.
class SerialHttp {
public:
    SerialHttp();
    ~SerialHttp();
    SerialHttp(const SerialHttp&) = delete;
    SerialHttp& operator=(const SerialHttp&) = delete;

    bool Busy() const { return inFlight_ != nullptr; }
    // `done` is told from the event loop, once no request is in flight.
    void Send(const QNetworkRequest& request, const QByteArray& body, HttpExchange::Limits limits, Clock& clock,
              HttpExchange::Done done);
    // Gives up the request in flight, whose answer is never told.
    void Abandon();

private:
    std::unique_ptr<QNetworkAccessManager> network_;
    HttpExchange* inFlight_ = nullptr;
};
