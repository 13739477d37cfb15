/*
 * Checks the form that carries one frame to a SiDS server, and the settings from which a sharing
 * station is built. SidsFormFields encodes the station, the frame and its reception instant into
 * the fields. CheckedStation refuses settings that lack or spoil a needed value and names which
 * one. PlainHttpWarning warns only when the address uses plain http.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "config/Settings.h"
#include "sharing/SidsForm.h"
#include "sharing/SidsStation.h"

namespace {

const QByteArray FRAME = QByteArray::fromHex("86A2404040406096");

TEST(SidsForm, EveryFieldAsSiDSServersTakeThem)
{
    // The instant is passed at a +01:00 offset, so the timestamp must come out converted to UTC
    // with a Z and milliseconds.
    const QDateTime received(QDate(2024, 3, 14), QTime(3, 13, 14, 572), Qt::UTC);
    // Each sign of each coordinate is covered. The value is written as its absolute value to four
    // decimals, followed by N or S, or E or W.
    const struct {
        double latitude;
        double longitude;
        const char* latitudeText;
        const char* longitudeText;
    } positions[] = {
        {52.52, 13.405, "52.5200N", "13.4050E"},
        {-33.9, 18.4241, "33.9000S", "18.4241E"},
        {40.7128, -74.006, "40.7128N", "74.0060W"},
        {-33.9, -70.5, "33.9000S", "70.5000W"},
    };
    for (const auto& p : positions) {
        // The fields are, in order: no address, the callsign, latitude, longitude and the NORAD
        // number.
        const SidsStation station{QUrl(), QStringLiteral("DL1ABC/P"), p.latitude, p.longitude, 99999};
        const QByteArray encoded = SidsFormFields(station, FRAME, received.toOffsetFromUtc(3600));
        const QUrlQuery fields(QString::fromLatin1(encoded));
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("noradID")), QStringLiteral("99999"));
        // The callsign is compared fully decoded, because its slash is percent-encoded in the raw
        // body.
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("source"), QUrl::FullyDecoded), QStringLiteral("DL1ABC/P"));
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("timestamp"), QUrl::FullyDecoded), QStringLiteral("2024-03-14T03:13:14.572Z"));
        // The frame is sent as upper-case hex.
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("frame")), QStringLiteral("86A2404040406096"));
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("locator")), QStringLiteral("longLat"));
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("latitude")), QLatin1String(p.latitudeText));
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("longitude")), QLatin1String(p.longitudeText));
        EXPECT_EQ(fields.queryItemValue(QStringLiteral("version")), QStringLiteral(VORNAK_VERSION));
        // The slash must be sent as %2F rather than bare.
        EXPECT_TRUE(encoded.contains("source=DL1ABC%2FP")) << "no byte that a server could read otherwise";
    }
}

TEST(SidsStation, SharingStartsOnlyWithEverySettingItNeeds)
{
    // The fields are, in order: enabled, address, callsign, latitude, longitude and NORAD number;
    // these values must pass.
    const SharingSettings good{true, SharingSettings::DEFAULT_URL, QStringLiteral("DL1ABC"), QStringLiteral("52.52"),
                               QStringLiteral("13.405"), QStringLiteral("99999")};
    QString why;
    ASSERT_TRUE(CheckedStation(good, why).has_value()) << why.toStdString();

    // Each case spoils one setting, and the reason must begin with that setting's name. The spoilt
    // values are a callsign with a blank or a DEL character, an empty latitude, latitude 91, a
    // decimal comma, a non-numeric NORAD number and an ftp address.
    const struct {
        const char* setting;
        void (*spoil)(SharingSettings&);
    } cases[] = {
        {"CALLSIGN is missing", [](SharingSettings& s) { s.Callsign.clear(); }},
        {"CALLSIGN is invalid: a callsign holds no blanks", [](SharingSettings& s) { s.Callsign = QStringLiteral("DL1ABC /P"); }},
        {"CALLSIGN is invalid: it holds control characters", [](SharingSettings& s) { s.Callsign = QStringLiteral("DL1ABC\x7f"); }},
        {"LATITUDE", [](SharingSettings& s) { s.Latitude.clear(); }},
        {"LATITUDE", [](SharingSettings& s) { s.Latitude = QStringLiteral("91"); }},
        {"LONGITUDE", [](SharingSettings& s) { s.Longitude = QStringLiteral("13,4"); }},
        {"NORAD_ID", [](SharingSettings& s) { s.NoradId = QStringLiteral("VORNAK"); }},
        {"SIDS_URL", [](SharingSettings& s) { s.Url = QStringLiteral("ftp://db.satnogs.org/"); }},
    };
    for (const auto& c : cases) {
        SharingSettings spoilt = good;
        c.spoil(spoilt);
        // The reason is cleared each time, so that a message left over from the case before cannot
        // pass.
        why.clear();
        EXPECT_FALSE(CheckedStation(spoilt, why).has_value()) << c.setting;
        EXPECT_TRUE(why.startsWith(QLatin1String(c.setting))) << why.toStdString();
    }
}

TEST(SidsStation, OnlyAPlainHttpAddressIsWarnedOf)
{
    EXPECT_EQ(PlainHttpWarning(QUrl(QStringLiteral("http://sids.example.org/api/"))),
              QStringLiteral("SIDS_URL is plain http: your callsign and position are sent unencrypted"));
    // The scheme is matched in any case, and the text does not depend on the host.
    EXPECT_EQ(PlainHttpWarning(QUrl(QStringLiteral("HTTP://sids.example.org/api/"))), PlainHttpWarning(QUrl(QStringLiteral("http://x/"))));
    EXPECT_TRUE(PlainHttpWarning(QUrl(SharingSettings::DEFAULT_URL)).isEmpty());
}

} // namespace
