#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProgramPlaces;

// Sharing received beacons with a SiDS server such as the SatNOGS DB: off unless SHARE is
// YES. The texts as read; sharing checks them before it starts.
struct SharingSettings {
    static inline const QString DEFAULT_URL = QStringLiteral("https://db.satnogs.org/api/telemetry/");

    bool Share = false;
    QString Url = DEFAULT_URL;  // SIDS_URL
    QString Callsign;           // CALLSIGN
    QString Latitude;           // LATITUDE, decimal degrees, north positive
    QString Longitude;          // LONGITUDE, decimal degrees, east positive
    QString NoradId;            // NORAD_ID, the satellite's catalogue number
};

// Fetching frames from the SatNOGS DB's telemetry API. The token is a secret: it is never
// shown, logged or put on a command line.
struct SatnogsDbSettings {
    static inline const QString DEFAULT_URL = QStringLiteral("https://db.satnogs.org/api/telemetry/");

    QString Url = DEFAULT_URL;  // SATNOGS_DB_URL: a mirror or a stand-in
    QString Token;              // SATNOGS_TOKEN; the environment's SATNOGS_DB_TOKEN wins over it
};

// Publishing records, state and alarms to an MQTT broker: off while MQTT is empty. The password
// is a secret: never shown or logged; MQTT_USERNAME and MQTT_PASSWORD in the environment win.
struct MqttSettings {
    QString Url;        // MQTT: mqtt://host[:port][/prefix] or mqtts://...
    QString Username;   // MQTT_USERNAME
    QString Password;   // MQTT_PASSWORD
    QString CaFile;     // MQTT_CA: the CA certificates for mqtts://; empty: the system's
    bool Discovery = false;  // MQTT_DISCOVERY: Home Assistant discovery messages
};

// What conf.ini sets: the snapshot folder prefix, the TCP KISS server and reconnecting to
// it, the snapshot button and the sharing. Read at start-up; the settings dialog writes it.
struct Settings {
    QString ImagePath;               // the default picture folder unless IMAGE_PATH sets it
    QString TcpServer;               // empty: no host
    QString TcpPortText;             // the TCP_PORT value as read (shown in the connection label)
    std::optional<quint16> TcpPort;  // set only for a whole number 1..65535
    bool ScreenshotShown = true;     // visibility of the snapshot button
    bool Reconnect = true;           // RECONNECT: the window's live client connects again after a drop
    // ARCHIVE: YES (the default archive file), NO, a SQLite file's path or a PostgreSQL URI.
    QString Archive = QStringLiteral("YES");
    // LIMITS: the limits file a team shares; empty: vornak-limits.ini beside conf.ini.
    QString Limits;
    QString Altitude;                // ALTITUDE: the station's, metres above the ellipsoid; empty: 0
    QString MinElevation;            // MIN_ELEVATION: degrees a pass must rise to; empty: 0
    QString ConnectionLabel;         // "[" TcpServer ":" TcpPortText "]" once either key was read; empty otherwise
    QStringList Problems;            // messages for the status line (an invalid TCP_PORT, naming the value)
    SharingSettings Sharing;
    SatnogsDbSettings SatnogsDb;
    MqttSettings Mqtt;
};

// Applies the lines of a conf.ini text, one after the other, over the defaults.
Settings ParseSettings(const QByteArray& content, const QString& defaultImagePath);

// Reads the conf.ini of `places`; a missing file leaves the defaults, silently.
Settings LoadSettings(const ProgramPlaces& places);

// The limits file: LIMITS (a relative path from conf.ini's folder), or else vornak-limits.ini
// beside conf.ini, where the places rule puts it.
QString LimitsFileOf(const Settings& settings, const ProgramPlaces& places);

// The text of conf.ini, UTF-8 (a byte-order mark skipped) or else Latin-1.
QString ConfIniText(const QByteArray& content);

// A "KEY = value" line of conf.ini, spaces around both taken away; keys compare without case.
struct ConfIniEntry {
    QString key;
    QString value;
};

// The entry a line sets; none for comments, empty lines and lines without "=".
std::optional<ConfIniEntry> ConfIniEntryOf(QStringView line);

// The port a TCP_PORT text names: a whole number 1..65535 written in digits only.
std::optional<quint16> PortNumber(const QString& text);
