/*
 * Checks that element-set pages from the database API are read into named sets and that their
 * request address is derived from the telemetry address. ParseTlePage keeps each entry whose two
 * lines make a valid set, names each entry left out with its reason, and reports a body that is
 * not a list as a single problem.
 */
#include <gtest/gtest.h>

#include "orbit/IssSet.h"
#include "satnogsdb/TelemetryRequest.h"
#include "satnogsdb/TlePage.h"

namespace {

// ISS_LINES holds two 69-character lines with one separator between them, so the second line
// starts at offset 70.
const QString LINE1 = QString::fromStdString(ISS_LINES.substr(0, 69));
const QString LINE2 = QString::fromStdString(ISS_LINES.substr(70, 69));

// Each entry's lines make a set, its tle0 the name; entries that make none are named with
// why, and a page that is no list is one problem.
TEST(TlePage, ReadsEachEntrysSetAndNamesTheOthers)
{
    // The first entry is good and carries an extra field; the second has no tle2. The third is a
    // bare number. The fourth has a second line whose last digit, the checksum, is replaced by 1.
    const QByteArray body = "[{\"tle0\":\"0 VORNAK\",\"tle1\":\"" + LINE1.toLatin1() + "\",\"tle2\":\"" + LINE2.toLatin1()
                            + "\",\"tle_source\":\"Space-Track.org\"},"
                              "{\"tle0\":\"VORNAK\",\"tle1\":\"" + LINE1.toLatin1() + "\"},"
                              "7,"
                              "{\"tle0\":\"VORNAK\",\"tle1\":\"" + LINE1.toLatin1() + "\",\"tle2\":\"" + LINE2.left(68).toLatin1() + "1\"}]";
    const TlePage page = ParseTlePage(body);
    EXPECT_EQ(page.problem, QString());
    ASSERT_EQ(page.sets.size(), 1u);
    EXPECT_EQ(page.sets[0].name, "VORNAK") << "the \"0 \" of the three-line form is not the name";
    EXPECT_EQ(page.sets[0].line2, LINE2.toStdString());
    // The left-out entries are numbered from 1. A non-object entry gets the same message as an
    // object without the lines, and a checksum failure names the line (3, in three-line counting)
    // along with the sum the digits give.
    EXPECT_EQ(page.leftOut, (QStringList{QStringLiteral("entry 2: no tle1 and tle2 lines"), QStringLiteral("entry 3: no tle1 and tle2 lines"),
                                         QStringLiteral("entry 4, line 3: checksum is '1', the line's digits make 7")}));

    // An object, an HTML page and an empty body are each a problem for the whole page.
    for (const QByteArray& notAList : {QByteArray("{\"tle1\":1}"), QByteArray("<html>"), QByteArray()})
        EXPECT_FALSE(ParseTlePage(notAList).problem.isEmpty()) << notAList.toStdString();
    EXPECT_TRUE(ParseTlePage("[]").sets.empty());
}

// The element sets' endpoint stands beside the telemetry one, wherever that is.
TEST(TlePage, TheEndpointStandsBesideTheTelemetryOne)
{
    // "api/telemetry" becomes "api/tle/" beside it, whether or not the path ends in a slash and
    // under any prefix. The telemetry address's own query and fragment are dropped, and only
    // norad_cat_id is set.
    const struct {
        const char* telemetry;
        const char* tle;
    } cases[] = {
        {"https://db.satnogs.org/api/telemetry/", "https://db.satnogs.org/api/tle/?norad_cat_id=99999"},
        {"https://mirror.example/satnogs/api/telemetry", "https://mirror.example/satnogs/api/tle/?norad_cat_id=99999"},
        {"http://127.0.0.1:8000/api/telemetry/?format=json#top", "http://127.0.0.1:8000/api/tle/?norad_cat_id=99999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TleRequestUrl(QUrl(QString::fromLatin1(c.telemetry)), QStringLiteral("99999")).toString(), QString::fromLatin1(c.tle));
}

} // namespace
