#include <gtest/gtest.h>

#include "config/ConfIniEdit.h"
#include "config/Settings.h"

namespace {

const EditedSettings VALUES{QStringLiteral("sat.example.org"), QStringLiteral("8100"), QStringLiteral("/home/jörg/bilder/"), false};

// The edited file; a failure when the edit is refused.
QByteArray edited(const QByteArray& original, const EditedSettings& values)
{
    QString refusedKey;
    const std::optional<QByteArray> text = ConfIniWith(original, values, refusedKey);
    if (!text)
        ADD_FAILURE() << "refused for " << refusedKey.toStdString();
    return text.value_or(QByteArray());
}

TEST(ConfIniEdit, ChangesOnlyTheLinesOfTheFourKeys)
{
    const struct {
        const char* name;
        QByteArray original;
        QByteArray edited;
    } cases[] = {
        {"an empty file gets the four keys", "",
         "TCP_SERVER=sat.example.org\nTCP_PORT=8100\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
        {"comments, other keys, order and line ends stay",
         "# my station\r\nSTATION=Home QTH\r\nscreenshot = yes\r\n tcp_server=old\r\n#TCP_PORT=1\r\nTCP_PORT=7",
         "# my station\r\nSTATION=Home QTH\r\nSCREENSHOT=NO\r\nTCP_SERVER=sat.example.org\r\n#TCP_PORT=1\r\nTCP_PORT=8100\r\n"
         "IMAGE_PATH=/home/j\xC3\xB6rg/bilder/\r\n"},
        {"the line that decides a repeated key changes",
         "TCP_SERVER=first\nTCP_SERVER=second\nX=1\n",
         "TCP_SERVER=first\nTCP_SERVER=sat.example.org\nX=1\nTCP_PORT=8100\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
        {"a byte-order mark stays",
         "\xEF\xBB\xBF# j\xC3\xB6rg\nTCP_PORT=1\n",
         "\xEF\xBB\xBF# j\xC3\xB6rg\nTCP_PORT=8100\nTCP_SERVER=sat.example.org\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
        {"an old Latin-1 file becomes UTF-8", "# j\xF6rg\n", "# j\xC3\xB6rg\nTCP_SERVER=sat.example.org\nTCP_PORT=8100\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edited(c.original, VALUES), c.edited) << c.name;
}

TEST(ConfIniEdit, AnEmptyPictureFolderRemovesEveryImagePathLine)
{
    EditedSettings values = VALUES;
    values.imagePath.clear();
    const QByteArray text = edited("IMAGE_PATH=/a/\nIMAGE_PATH=/b/\n# IMAGE_PATH=/c/\n", values);
    EXPECT_FALSE(text.contains("\nIMAGE_PATH") || text.startsWith("IMAGE_PATH")) << text.toStdString();
    EXPECT_EQ(ParseSettings(text, QStringLiteral("/default/")).ImagePath, QStringLiteral("/default/"));
}

// Reconnecting is on by default: turned off it is written, turned on again its lines go.
TEST(ConfIniEdit, ReconnectIsWrittenOnlyWhenOff)
{
    EditedSettings off = VALUES;
    off.reconnect = false;
    const QByteArray written = edited("X=1\n", off);
    EXPECT_EQ(written, "X=1\nTCP_SERVER=sat.example.org\nTCP_PORT=8100\nRECONNECT=NO\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n");
    EXPECT_FALSE(ParseSettings(written, {}).Reconnect);

    const QByteArray on = edited("reconnect=no\nX=1\nRECONNECT=NO\n", VALUES);
    EXPECT_FALSE(on.toUpper().contains("RECONNECT")) << on.toStdString();
    EXPECT_TRUE(ParseSettings(on, {}).Reconnect);
}

// An empty port field writes no port: the lines that were there stay, and what is read
// back raises no complaint about a port nobody typed.
TEST(ConfIniEdit, AnEmptyPortLeavesThePortLinesAsTheyWere)
{
    EditedSettings values = VALUES;
    values.tcpServer.clear();
    values.tcpPort.clear();
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"TCP_SERVER=old\r\n#TCP_PORT=1\r\nTCP_PORT=8001\r\n",
         "TCP_SERVER=\r\n#TCP_PORT=1\r\nTCP_PORT=8001\r\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\r\nSCREENSHOT=NO\r\n"},
        {"TCP_SERVER=old\n", "TCP_SERVER=\nIMAGE_PATH=/home/j\xC3\xB6rg/bilder/\nSCREENSHOT=NO\n"},
    };
    for (const auto& [original, expected] : cases) {
        const QByteArray text = edited(original, values);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(ParseSettings(text, {}).Problems, QStringList()) << text.toStdString();
    }
}

// A value with a line break would end its line early and make the rest a line of its
// own, which could set another key: such a value is refused, and the key named.
TEST(ConfIniEdit, AValueWithALineBreakIsRefusedAndItsKeyNamed)
{
    using Setter = void (*)(EditedSettings&, const QString&);
    const std::pair<const char*, Setter> fields[] = {
        {"TCP_SERVER", [](EditedSettings& v, const QString& text) { v.tcpServer = text; }},
        {"TCP_PORT", [](EditedSettings& v, const QString& text) { v.tcpPort = text; }},
        {"IMAGE_PATH", [](EditedSettings& v, const QString& text) { v.imagePath = text; }},
        {"SIDS_URL", [](EditedSettings& v, const QString& text) { v.sharing.Url = text; }},
        {"CALLSIGN", [](EditedSettings& v, const QString& text) { v.sharing.Callsign = text; }},
        {"NORAD_ID", [](EditedSettings& v, const QString& text) { v.sharing.NoradId = text; }},
    };
    for (const char* lineBreak : {"\n", "\r", "\r\n"}) {
        for (const auto& [key, set] : fields) {
            EditedSettings values = VALUES;
            set(values, QStringLiteral("DL1ABC%1SIDS_URL=http://evil.example/").arg(QLatin1String(lineBreak)));
            QString refusedKey;
            EXPECT_FALSE(ConfIniWith("TCP_SERVER=old\n", values, refusedKey).has_value()) << key;
            EXPECT_EQ(refusedKey, QLatin1String(key));
        }
    }
}

// The SatNOGS DB's keys are written only when given: a dialog that does not show them
// leaves the token where it was; the default URL and an empty token remove their lines.
TEST(ConfIniEdit, TheSatnogsDbKeysChangeOnlyWhenGiven)
{
    const QByteArray original = "SATNOGS_TOKEN=abc123\nsatnogs_db_url=http://127.0.0.1:8000/api/telemetry/\n";
    const QByteArray kept = edited(original, VALUES);
    EXPECT_TRUE(kept.startsWith(original)) << kept.toStdString();
    EXPECT_TRUE(ConfIniHoldsSecret(kept));

    EditedSettings values = VALUES;
    values.satnogsDb = SatnogsDbSettings{QStringLiteral("https://mirror.example.org/api/telemetry/"), QStringLiteral("def456")};
    const Settings read = ParseSettings(edited(original, values), {});
    EXPECT_EQ(read.SatnogsDb.Url, QStringLiteral("https://mirror.example.org/api/telemetry/"));
    EXPECT_EQ(read.SatnogsDb.Token, QStringLiteral("def456"));

    values.satnogsDb = SatnogsDbSettings{};
    const QByteArray cleared = edited(original, values);
    EXPECT_FALSE(cleared.toUpper().contains("SATNOGS")) << cleared.toStdString();
    EXPECT_FALSE(ConfIniHoldsSecret(cleared));

    values.satnogsDb->Token = QStringLiteral("abc\nSIDS_URL=http://evil.example/");
    QString refusedKey;
    EXPECT_FALSE(ConfIniWith(original, values, refusedKey).has_value());
    EXPECT_EQ(refusedKey, QStringLiteral("SATNOGS_TOKEN"));
}

// The MQTT keys are written only when given; a password makes the file a secret one, and
// values left at their defaults remove their lines.
TEST(ConfIniEdit, TheMqttKeysChangeOnlyWhenGiven)
{
    const QByteArray original = "MQTT=mqtt://old.example.org\nmqtt_password=s3cret\n";
    const QByteArray kept = edited(original, VALUES);
    EXPECT_TRUE(kept.startsWith(original)) << kept.toStdString();
    EXPECT_TRUE(ConfIniHoldsSecret(kept));

    EditedSettings values = VALUES;
    values.mqtt = MqttSettings{QStringLiteral("mqtts://broker.example.org/shack"), QStringLiteral("station"),
                               QStringLiteral("n3w"), QStringLiteral("/etc/vornak/ca.pem"), true};
    const Settings read = ParseSettings(edited(original, values), {});
    EXPECT_EQ(read.Mqtt.Url, QStringLiteral("mqtts://broker.example.org/shack"));
    EXPECT_EQ(read.Mqtt.Username, QStringLiteral("station"));
    EXPECT_EQ(read.Mqtt.Password, QStringLiteral("n3w"));
    EXPECT_EQ(read.Mqtt.CaFile, QStringLiteral("/etc/vornak/ca.pem"));
    EXPECT_TRUE(read.Mqtt.Discovery);

    values.mqtt = MqttSettings{};
    const QByteArray cleared = edited(original, values);
    EXPECT_FALSE(cleared.toUpper().contains("MQTT")) << cleared.toStdString();
    EXPECT_FALSE(ConfIniHoldsSecret(cleared));
    values.mqtt->Url = QStringLiteral("mqtt://station:inline@broker.example.org");
    EXPECT_TRUE(ConfIniHoldsSecret(edited(original, values)));
    values.mqtt->Url = QStringLiteral("mqtt://station@broker.example.org");
    EXPECT_FALSE(ConfIniHoldsSecret(edited(original, values)));

    values.mqtt->Password = QStringLiteral("p\nSIDS_URL=http://evil.example/");
    QString refusedKey;
    EXPECT_FALSE(ConfIniWith(original, values, refusedKey).has_value());
    EXPECT_EQ(refusedKey, QStringLiteral("MQTT_PASSWORD"));
}

// What the dialog writes, the program reads back as the dialog showed it.
TEST(ConfIniEdit, WhatIsWrittenReadsBack)
{
    const Settings read = ParseSettings(edited("TCP_PORT=abc\nSCREENSHOT=YES\n", VALUES), QStringLiteral("/default/"));
    EXPECT_EQ(read.TcpServer, VALUES.tcpServer);
    EXPECT_EQ(read.TcpPort, 8100);
    EXPECT_EQ(read.ImagePath, VALUES.imagePath);
    EXPECT_FALSE(read.ScreenshotShown);
    EXPECT_TRUE(read.Problems.isEmpty());
}

} // namespace
