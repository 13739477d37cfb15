/*
 * Reads conf.ini into Settings. The bytes become text (UTF-8, else Latin-1), the text is split
 * into lines, and each KEY = value line overwrites the field its key names, so a key's later line
 * wins over an earlier one. A Reading carries the settings and whether any TCP_PORT line was seen.
 * Once every line is applied, an unusable port becomes a message in Problems. LoadSettings reads
 * the file the places name, and LimitsFileOf resolves the limits file against conf.ini's folder.
 */
#include "config/Settings.h"

#include "config/ProgramPlaces.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

constexpr QLatin1StringView FILE_NAME("conf.ini");

// Only space characters count as blanks here; tabs stay part of the text.
QString withoutBlanks(QStringView text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first] == u' ')
        ++first;
    while (end > first && text[end - 1] == u' ')
        --end;
    return text.sliced(first, end - first).toString();
}

void setConnectionLabel(Settings& settings)
{
    // Built from both fields as they stand, so a server read before any port gives "[host:]".
    settings.ConnectionLabel = u'[' + settings.TcpServer + u':' + settings.TcpPortText + u']';
}

// The settings as the lines so far leave them; only the last TCP_PORT line decides the port.
struct Reading {
    Settings settings;
    bool portRead = false;
};

void applyLine(Reading& reading, QStringView line)
{
    Settings& settings = reading.settings;
    const std::optional<ConfIniEntry> entry = ConfIniEntryOf(line);
    if (!entry)
        return;
    const QString& key = entry->key;
    const QString& value = entry->value;
    // Keys match without case, so tcp_port and TCP_PORT set the same field.
    const auto is = [&key](QLatin1StringView name) { return key.compare(name, Qt::CaseInsensitive) == 0; };
    // Only YES, in any case, turns a switch on; any other value, an empty one included, turns it
    // off.
    const bool yes = value.compare(QLatin1StringView("YES"), Qt::CaseInsensitive) == 0;

    // Keys not named in this chain are passed over without a message.
    if (is(QLatin1StringView("IMAGE_PATH"))) {
        settings.ImagePath = value;
    } else if (is(QLatin1StringView("TCP_SERVER"))) {
        settings.TcpServer = value;
        setConnectionLabel(settings);
    } else if (is(QLatin1StringView("TCP_PORT"))) {
        settings.TcpPortText = value;
        // The port is replaced even when the new text is no port, so a valid line followed by an
        // invalid one leaves no port.
        settings.TcpPort = PortNumber(value);
        reading.portRead = true;
        setConnectionLabel(settings);
    } else if (is(QLatin1StringView("SCREENSHOT"))) {
        settings.ScreenshotShown = yes;
    } else if (is(QLatin1StringView("RECONNECT"))) {
        settings.Reconnect = yes;
    } else if (is(QLatin1StringView("ARCHIVE"))) {
        // An empty ARCHIVE, SIDS_URL or SATNOGS_DB_URL value goes back to its default instead of
        // staying empty.
        settings.Archive = value.isEmpty() ? QStringLiteral("YES") : value;
    } else if (is(QLatin1StringView("LIMITS"))) {
        settings.Limits = value;
    } else if (is(QLatin1StringView("ALTITUDE"))) {
        settings.Altitude = value;
    } else if (is(QLatin1StringView("MIN_ELEVATION"))) {
        settings.MinElevation = value;
    } else if (is(QLatin1StringView("SHARE"))) {
        settings.Sharing.Share = yes;
    } else if (is(QLatin1StringView("SIDS_URL"))) {
        settings.Sharing.Url = value.isEmpty() ? SharingSettings::DEFAULT_URL : value;
    } else if (is(QLatin1StringView("CALLSIGN"))) {
        settings.Sharing.Callsign = value;
    } else if (is(QLatin1StringView("LATITUDE"))) {
        settings.Sharing.Latitude = value;
    } else if (is(QLatin1StringView("LONGITUDE"))) {
        settings.Sharing.Longitude = value;
    } else if (is(QLatin1StringView("NORAD_ID"))) {
        settings.Sharing.NoradId = value;
    } else if (is(QLatin1StringView("SATNOGS_DB_URL"))) {
        settings.SatnogsDb.Url = value.isEmpty() ? SatnogsDbSettings::DEFAULT_URL : value;
    } else if (is(QLatin1StringView("SATNOGS_TOKEN"))) {
        settings.SatnogsDb.Token = value;
    } else if (is(QLatin1StringView("MQTT"))) {
        settings.Mqtt.Url = value;
    } else if (is(QLatin1StringView("MQTT_USERNAME"))) {
        settings.Mqtt.Username = value;
    } else if (is(QLatin1StringView("MQTT_PASSWORD"))) {
        settings.Mqtt.Password = value;
    } else if (is(QLatin1StringView("MQTT_CA"))) {
        settings.Mqtt.CaFile = value;
    } else if (is(QLatin1StringView("MQTT_DISCOVERY"))) {
        settings.Mqtt.Discovery = yes;
    }
}

} // namespace

std::optional<quint16> PortNumber(const QString& text)
{
    // Digits only, so "+80", " 80" and "-1" are refused before toUInt; leading zeros pass, and
    // "0080" gives 80.
    const bool digitsOnly = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    if (!digitsOnly)
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // toUInt fails on a digit string too long for uint; 0 and 65536 are out of range.
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

std::optional<ConfIniEntry> ConfIniEntryOf(QStringView line)
{
    // Only a '#' in the very first column makes a comment: " # a=b" is read as the key "# a".
    if (line.isEmpty() || line.front() == u'#')
        return std::nullopt;
    const qsizetype split = line.indexOf(u'=');
    if (split < 0)
        return std::nullopt;
    return ConfIniEntry{withoutBlanks(line.first(split)), withoutBlanks(line.sliced(split + 1))};
}

// UTF-8, as editors write it today; a file that is not valid UTF-8 is an older one in Latin-1.
QString ConfIniText(const QByteArray& content)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(content);
    // A single invalid sequence, such as a lone byte 0xE9, makes the whole file read as Latin-1.
    return utf8.hasError() ? QString::fromLatin1(content) : text;
}

Settings ParseSettings(const QByteArray& content, const QString& defaultImagePath)
{
    Reading reading;
    // The default picture folder is set first, so only an IMAGE_PATH line replaces it.
    reading.settings.ImagePath = defaultImagePath;
    // \r\n is tried before \r, so a CRLF ends one line instead of leaving an empty line between
    // two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : ConfIniText(content).split(lineEnd))
        applyLine(reading, line);
    Settings& settings = reading.settings;
    // Only a TCP_PORT that was read and ended unusable is reported; a file without TCP_PORT gives
    // no message.
    if (reading.portRead && !settings.TcpPort)
        settings.Problems.append(QStringLiteral("%1: TCP_PORT \"%2\" is not a port number from 1 to 65535")
                                     .arg(FILE_NAME, settings.TcpPortText));
    return settings;
}

Settings LoadSettings(const ProgramPlaces& places)
{
    QFile file(places.settingsFile);
    if (file.open(QIODevice::ReadOnly))
        return ParseSettings(file.readAll(), places.pictureFolder);
    Settings settings = ParseSettings({}, places.pictureFolder);
    // A file that exists but cannot be opened, for example for lack of read permission, still
    // yields the defaults, plus a message naming the error.
    if (file.exists())
        settings.Problems.append(QStringLiteral("%1 could not be read: %2").arg(FILE_NAME, file.errorString()));
    return settings;
}

QString LimitsFileOf(const Settings& settings, const ProgramPlaces& places)
{
    const QDir beside = QFileInfo(places.settingsFile).absoluteDir();
    // QDir::filePath returns an absolute LIMITS unchanged and joins a relative one to conf.ini's
    // folder.
    return beside.filePath(settings.Limits.isEmpty() ? QStringLiteral("vornak-limits.ini") : settings.Limits);
}
