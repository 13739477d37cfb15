#pragma once

#include <array>
#include <deque>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include "support/Beacons.h"
#include "support/StandInSidsServer.h"

// A stand-in SatNOGS DB telemetry API on 127.0.0.1: the stand-in HTTP server answering with
// pages of telemetry in JSON, each naming the next in its Link header, or with whatever
// else the test scripts (401, 429, a 5xx, a broken page, a redirect). Every request is
// recorded with its path, query and headers (Authorization among them). Its element sets'
// endpoint (/api/tle/) has a script and a record of its own, and answers an empty list once
// its script is used up.
class StandInSatnogsDb {
public:
    StandInSatnogsDb()
    {
        http_.answersItself = [this](const HttpRequest& request) -> std::optional<StandInSidsServer::Reply> {
            if (!request.Path().endsWith(QLatin1String("/api/tle/")))
                return std::nullopt;
            tleRequests_.push_back(request);
            if (tleScript_.empty())
                return Page("[]");
            const StandInSidsServer::Reply reply = tleScript_.front();
            tleScript_.pop_front();
            return reply;
        };
    }

    struct Entry {
        QByteArray frame;  // the bytes; sent as hexadecimal
        QString timestamp;
        QString observer;
    };

    QUrl Url() const { return http_.Url(); }
    // Page n as the Link header names it.
    QUrl PageUrl(int n) const
    {
        QUrl url = Url();
        url.setQuery(QStringLiteral("cursor=%1").arg(n));
        return url;
    }

    static QByteArray PageBody(const std::vector<Entry>& entries)
    {
        QJsonArray list;
        for (const Entry& entry : entries)
            list.append(QJsonObject{{"frame", QString::fromLatin1(entry.frame.toHex().toUpper())},
                                    {"timestamp", entry.timestamp},
                                    {"observer", entry.observer},
                                    {"norad_cat_id", 99999}});
        return QJsonDocument(list).toJson(QJsonDocument::Compact);
    }
    // A page whose Link header names page `next`; 0: the last page.
    StandInSidsServer::Reply Page(const QByteArray& body, int next = 0) const
    {
        const QByteArray link = next > 0 ? "Link: <" + PageUrl(next).toEncoded() + ">; rel=\"next\"\r\n" : QByteArray();
        return {200, "Content-Type: application/json\r\n" + link, body, false};
    }
    void AnswerPage(const std::vector<Entry>& entries, int next = 0) { http_.Answer(Page(PageBody(entries), next)); }
    void Answer(const StandInSidsServer::Reply& reply) { http_.Answer(reply); }

    // Element sets as the DB lists them: each entry's tle0, tle1 and tle2.
    static QByteArray TleBody(const std::vector<std::array<QString, 3>>& sets)
    {
        QJsonArray list;
        for (const auto& set : sets)
            list.append(QJsonObject{{"tle0", set[0]}, {"tle1", set[1]}, {"tle2", set[2]}, {"tle_source", "stand-in"},
                                    {"norad_cat_id", 99999}, {"updated", "2024-03-01T12:00:00Z"}});
        return QJsonDocument(list).toJson(QJsonDocument::Compact);
    }
    void AnswerTles(const StandInSidsServer::Reply& reply) { tleScript_.push_back(reply); }
    const std::vector<HttpRequest>& TleRequests() const { return tleRequests_; }

    const std::vector<HttpRequest>& Requests() const { return http_.requests; }
    int Connections() const { return http_.connections; }

private:
    StandInSidsServer http_;
    std::deque<StandInSidsServer::Reply> tleScript_;
    std::vector<HttpRequest> tleRequests_;
};

// Beacons first .. first + count - 1 as the DB lists them: each its own frame (telemetry
// bytes 40 and 41 count n), heard at minute n of `hour` on 2022-01-26 by observer DL<n>ABC.
inline std::vector<StandInSatnogsDb::Entry> SatnogsBeacons(int first, int count, const QString& hour = QStringLiteral("19"))
{
    std::vector<StandInSatnogsDb::Entry> made;
    for (int n = first; n < first + count; ++n)
        made.push_back({beaconBytes(makeBeacon({{40, static_cast<std::uint8_t>(n)}, {41, static_cast<std::uint8_t>(n >> 8)}})),
                        QStringLiteral("2022-01-26T%1:%2:00Z").arg(hour).arg(n % 60, 2, 10, QLatin1Char('0')),
                        QStringLiteral("DL%1ABC").arg(n)});
    return made;
}
