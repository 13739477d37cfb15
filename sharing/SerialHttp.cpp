/*
 * Runs one HttpExchange at a time on its own network manager. The exchange's callback empties the
 * slot before it tells `done`, so `done` can send the next request at once.
 */
#include "sharing/SerialHttp.h"

#include <QNetworkRequest>

SerialHttp::SerialHttp() : network_(std::make_unique<QNetworkAccessManager>()) {}

SerialHttp::~SerialHttp()
{
    Abandon();
}

void SerialHttp::Send(const QNetworkRequest& request, const QByteArray& body, HttpExchange::Limits limits, Clock& clock,
                      HttpExchange::Done done)
{
    inFlight_ = new HttpExchange(*network_, request, body, limits, clock, [this, done = std::move(done)](const HttpOutcome& outcome) {
        // deleteLater rather than delete, because the exchange is the one calling this callback.
        inFlight_->deleteLater();
        inFlight_ = nullptr;
        if (outcome.cut) {
            // The old manager is deleted from the event loop, and requests after this one start on
            // a fresh manager with no connection.
            network_.release()->deleteLater();
            network_ = std::make_unique<QNetworkAccessManager>();
        }
        done(outcome);
    });
}

void SerialHttp::Abandon()
{
    delete inFlight_;
    inFlight_ = nullptr;
}
