/*
 * Checks how telemetry pages from the database API are read and how requests for them are built.
 * ParseTelemetryPage turns a JSON body into frames, a whole-page problem, and a list of entries it
 * left out. TimestampMs reads the entries' times, and NextPageUrl follows the Link header from
 * page to page. TelemetryRequestUrl builds the first request from a time range, and TokenMayGoTo
 * decides whether the access token may be sent to an address.
 */
#include <gtest/gtest.h>

#include "archive/ArchiveTime.h"
#include "satnogsdb/TelemetryPage.h"
#include "satnogsdb/TelemetryRequest.h"
#include "support/Beacons.h"

namespace {

// Upper-case hex of a beacon; the tests also pass it in lower case, so frame hex must be read in
// either case.
const QByteArray BEACON_HEX = beaconHex(makeBeacon({{40, 0x12}})).toUpper();

// Every entry with a readable frame and time becomes a frame received by its observer, at
// its time in UTC; whether it is a beacon the record pipeline tells.
TEST(TelemetryPage, EntriesBecomeFramesReceivedByTheirObservers)
{
    // Three entries. The first has microseconds and a field the reader ignores. The second has
    // lower-case hex, a +02:00 offset and a null observer. The third is not a beacon and must
    // still be kept as a frame.
    const TelemetryPage page = ParseTelemetryPage(
        "[{\"frame\":\"" + BEACON_HEX + "\",\"timestamp\":\"2022-01-26T19:39:39.123456Z\",\"observer\":\"DL1ABC-JO62\","
        "\"app_source\":\"network\"},"
        "{\"frame\":\"" + BEACON_HEX.toLower() + "\",\"timestamp\":\"2022-01-26T21:00:05+02:00\",\"observer\":null},"
        "{\"frame\":\"A4A6\",\"timestamp\":\"2022-01-26T19:40:00Z\",\"observer\":\"OK2XYZ\"}]");
    EXPECT_TRUE(page.problem.isEmpty()) << page.problem.toStdString();
    EXPECT_TRUE(page.unreadable.isEmpty());
    ASSERT_EQ(page.frames.size(), 3u);
    const FetchedFrame& first = page.frames[0];
    EXPECT_EQ(first.bytes.toHex().toUpper(), BEACON_HEX);
    // The time text keeps whole seconds only, while utcMs keeps milliseconds: .123456 becomes
    // .123, cut off rather than rounded.
    EXPECT_EQ(first.reception.text, QStringLiteral("2022-01-26 19:39:39"));
    EXPECT_EQ(first.reception.utcMs, TimeArgumentMs(QStringLiteral("2022-01-26 19:39:39.123")));
    EXPECT_EQ(first.reception.station, QStringLiteral("DL1ABC-JO62"));
    // 21:00:05 at +02:00 is 19:00:05 UTC, and the text shows the UTC time.
    EXPECT_EQ(page.frames[1].reception.text, QStringLiteral("2022-01-26 19:00:05")) << "the time text is in UTC";
    // A null observer gives an empty station, not a default name.
    EXPECT_EQ(page.frames[1].reception.station, QString()) << "named, if unnamed: not this station";
    EXPECT_EQ(page.frames[2].bytes, QByteArray::fromHex("A4A6"));
}

// A page that is not the expected list is named with why, never read in part; an entry
// without a readable frame or time is left out and named, the others kept.
TEST(TelemetryPage, WhatIsNotTheExpectedJsonIsNamed)
{
    // Each body must fail as a whole with a problem that starts with the given words; startsWith
    // leaves room for detail after them.
    const struct {
        QByteArray body;
        const char* problem;
    } pages[] = {
        {"<html><body>502 Bad Gateway</body></html>", "not JSON"},
        {"[{\"frame\":\"" + BEACON_HEX + "\",\"timestamp\":\"2022-01-26T19:39:39Z\"", "not JSON"},
        {"", "not JSON"},
        {"{\"detail\":\"Invalid page.\"}", "not a JSON list"},
        {"{\"count\":1,\"results\":[]}", "not a JSON list"},
    };
    for (const auto& [body, problem] : pages) {
        const TelemetryPage page = ParseTelemetryPage(body);
        EXPECT_TRUE(page.problem.startsWith(QLatin1String(problem))) << body.toStdString() << ": " << page.problem.toStdString();
        EXPECT_TRUE(page.frames.empty());
    }

    // Seven entries, and only the last can be read. Entries are numbered from 1, and a non-string
    // frame is named by its JSON text, here 12. Entry 3 has an odd number of hex digits and entry
    // 6 has no timestamp; both are counted, but their texts are not checked.
    const TelemetryPage mixed = ParseTelemetryPage(
        "[7, {\"frame\":\"ZZ\",\"timestamp\":\"2022-01-26T19:39:39Z\"}, {\"frame\":\"ABC\",\"timestamp\":\"2022-01-26T19:39:39Z\"},"
        "{\"frame\":12,\"timestamp\":\"2022-01-26T19:39:39Z\"}, {\"frame\":\"" + BEACON_HEX + "\",\"timestamp\":\"yesterday\"},"
        "{\"frame\":\"" + BEACON_HEX + "\"}, {\"frame\":\"" + BEACON_HEX + "\",\"timestamp\":\"2022-01-26T19:39:39Z\"}]");
    EXPECT_TRUE(mixed.problem.isEmpty());
    EXPECT_EQ(mixed.frames.size(), 1u);
    ASSERT_EQ(mixed.unreadable.size(), 6);
    EXPECT_EQ(mixed.unreadable[0], QStringLiteral("entry 1: not an object"));
    EXPECT_EQ(mixed.unreadable[1], QStringLiteral("entry 2: frame is not hexadecimal: ZZ"));
    EXPECT_EQ(mixed.unreadable[3], QStringLiteral("entry 4: frame is not hexadecimal: 12"));
    EXPECT_EQ(mixed.unreadable[4], QStringLiteral("entry 5: timestamp is not an ISO 8601 time: yesterday"));
}

TEST(TelemetryPage, TimestampsAreIsoTimesInUtcUnlessOffset)
{
    // A time without a zone counts as UTC. Fractions are cut to milliseconds, so .123999 gives
    // 123. Offsets may be written +hh:mm or -hhmm; for example, 19:39:39-0030 is 20:09:39 UTC,
    // which is 1643225979000 + 1800000 = 1643227779000. +14:00 is accepted but +14:30 is not.
    // Minute 60, a date alone, month 13, trailing text and an empty string are all refused.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"2022-01-26T19:39:39Z", 1643225979000},
        {"2022-01-26T19:39:39", 1643225979000},
        {"2022-01-26T19:39:39.5Z", 1643225979500},
        {"2022-01-26T19:39:39.123999Z", 1643225979123},
        {"2022-01-26T20:39:39+01:00", 1643225979000},
        {"2022-01-26T19:39:39-0030", 1643227779000},
        {"2022-01-27T09:39:39+14:00", 1643225979000},
        {"2022-01-27T09:39:39+14:30", std::nullopt},
        {"2022-01-26T19:39:39+01:60", std::nullopt},
        {"2022-01-26", std::nullopt},
        {"2022-13-26T19:39:39Z", std::nullopt},
        {"2022-01-26 19:39:39Z junk", std::nullopt},
        {"", std::nullopt},
    };
    // nullopt means the time is refused.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TimestampMs(QString::fromLatin1(text)), expected) << text;
}

// The next page is the Link header's rel="next"; a header without one means the last page,
// one that cannot be read is told apart from it.
TEST(TelemetryPage, TheNextPageIsTheLinkRelNext)
{
    // Relative references in the header are resolved against this page's URL.
    const QUrl page(QStringLiteral("https://db.satnogs.org/api/telemetry/?satellite=99999"));
    // The cases are an absolute link, a next link after a prev link, a path-only reference with no
    // blank before rel, and a query-only reference. In the last one rel is upper case, holds two
    // values and follows another parameter.
    const std::pair<const char*, const char*> following[] = {
        {"<https://db.satnogs.org/api/telemetry/?cursor=cD0y&satellite=99999>; rel=\"next\"",
         "https://db.satnogs.org/api/telemetry/?cursor=cD0y&satellite=99999"},
        {"<https://db.satnogs.org/api/telemetry/?cursor=a>; rel=\"prev\", <https://db.satnogs.org/api/telemetry/?cursor=b>; rel=\"next\"",
         "https://db.satnogs.org/api/telemetry/?cursor=b"},
        {"</api/telemetry/?cursor=c>;rel=next", "https://db.satnogs.org/api/telemetry/?cursor=c"},
        {"<?cursor=d>; title=\"x\"; REL=\"last next\"", "https://db.satnogs.org/api/telemetry/?cursor=d"},
    };
    for (const auto& [header, url] : following) {
        const NextPage next = NextPageUrl(header, page);
        EXPECT_EQ(next.kind, NextPage::Kind::At) << header;
        EXPECT_EQ(next.url.toString(), QString::fromLatin1(url)) << header;
    }

    // A header with no next relation, including "nextish", an empty one or a blank one, marks the
    // last page. A malformed next link must instead be told apart as Unreadable: no angle
    // brackets, an unclosed bracket, port 99999, a blank in the host, a bad percent escape or an
    // empty reference.
    const std::pair<NextPage::Kind, std::vector<const char*>> ending[] = {
        {NextPage::Kind::Last,
         {"<https://db.satnogs.org/api/telemetry/?cursor=a>; rel=\"prev\"", "<https://db.satnogs.org/api/telemetry/?cursor=a>; rel=\"nextish\"",
          "", "  "}},
        {NextPage::Kind::Unreadable,
         {"garbage; rel=next", "https://db.satnogs.org/api/telemetry/?cursor=e; rel=\"next\"",
          "<https://db.satnogs.org/api/telemetry/?cursor=f; rel=\"next\"", "<http://db.satnogs.org:99999/api/telemetry/?cursor=g>; rel=\"next\"",
          "<https://db satnogs org/?cursor=h>; rel=next", "<%zz>; rel=next", "<>; rel=next"}},
    };
    for (const auto& [kind, headers] : ending) {
        for (const char* header : headers) {
            const NextPage next = NextPageUrl(header, page);
            EXPECT_EQ(next.kind, kind) << header;
            // Neither ending carries a URL to go on to.
            EXPECT_TRUE(next.url.isEmpty()) << header;
        }
    }
}

TEST(TelemetryRequest, StartAndEndAreSentOnlyWhenGiven)
{
    const QUrl db(QStringLiteral("https://db.satnogs.org/api/telemetry/"));
    // The start keeps .750 ms and the end keeps .001 ms, to show how each is rounded to whole
    // seconds.
    const qint64 since = *TimeArgumentMs(QStringLiteral("2022-01-26 19:39:39.750"));
    const qint64 until = *TimeArgumentMs(QStringLiteral("2022-02-01 00:00:00.001"));
    // The start is rounded down: 19:39:39.750 is sent as 19:39:39Z. The end is rounded up:
    // 00:00:00.001 is sent as 00:00:01Z, so no frame at either edge falls outside. An end already
    // on a whole second, such as the midnight of a bare date, stays as it is.
    const std::pair<TimeRange, const char*> cases[] = {
        {{}, "https://db.satnogs.org/api/telemetry/?satellite=99999"},
        {{since, std::nullopt}, "https://db.satnogs.org/api/telemetry/?satellite=99999&start=2022-01-26T19:39:39Z"},
        {{std::nullopt, until}, "https://db.satnogs.org/api/telemetry/?satellite=99999&end=2022-02-01T00:00:01Z"},
        {{since, *TimeArgumentMs(QStringLiteral("2022-02-01"))},
         "https://db.satnogs.org/api/telemetry/?satellite=99999&start=2022-01-26T19:39:39Z&end=2022-02-01T00:00:00Z"},
    };
    for (const auto& [range, expected] : cases)
        EXPECT_EQ(TelemetryRequestUrl(db, QStringLiteral("99999"), range).toString(), QLatin1String(expected));
    // A query already in the address stays first, and satellite is appended after it.
    EXPECT_EQ(TelemetryRequestUrl(QUrl(QStringLiteral("http://127.0.0.1:8000/telemetry/?format=json")), QStringLiteral("7"), {}).toString(),
              QStringLiteral("http://127.0.0.1:8000/telemetry/?format=json&satellite=7"))
        << "a mirror's own query stays";
}

// The token goes over HTTPS, or in plain HTTP only to this machine.
TEST(TelemetryRequest, TheTokenGoesOnlyOverHttpsOrToThisMachine)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://db.satnogs.org/api/telemetry/", true},
        {"HTTPS://mirror.example.org:8443/t/", true},
        {"http://127.0.0.1:8000/api/telemetry/", true},
        {"http://127.8.9.10/api/telemetry/", true},
        {"http://[::1]:8000/api/telemetry/", true},
        {"http://localhost:8000/api/telemetry/", true},
        {"http://LocalHost/api/telemetry/", true},
        {"http://db.satnogs.org/api/telemetry/", false},
        {"http://192.168.1.10/api/telemetry/", false},
        {"http://128.0.0.1/api/telemetry/", false},
        {"http://localhost.example.org/api/telemetry/", false},
        {"http://127.0.0.1.example.org/api/telemetry/", false},
        {"ftp://127.0.0.1/telemetry/", false},
        {"db.satnogs.org/api/telemetry/", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        QString why;
        EXPECT_EQ(TokenMayGoTo(QUrl(QString::fromLatin1(url)), why), allowed) << url;
        // why is filled in exactly when the token is refused, so every refusal tells its reason.
        EXPECT_EQ(why.isEmpty(), allowed) << url << ": " << why.toStdString();
    }
}

} // namespace
