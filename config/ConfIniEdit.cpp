/*
 * Rewrites the text of a conf.ini with edited settings while keeping its other lines, their line
 * ends and a leading UTF-8 byte order mark. ConfIniWith lists the wanted keys with their defaults
 * and refuses any value that holds a line break. It then splits the text into lines with their
 * ends. For each key it rewrites the last line that sets it, drops every setting line when the
 * value equals its default, or appends a new line. ConfIniHoldsSecret parses content to tell
 * whether it carries a token or a password.
 */
#include "config/ConfIniEdit.h"

#include <optional>

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>


namespace {

struct Line {
    QString text;
    QString end;  // "\r\n", "\r", "\n" or nothing for the last
};

QList<Line> linesOf(const QString& text)
{
    // CRLF is tried first, so a Windows line end counts as one end and not two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QList<Line> lines;
    qsizetype start = 0;
    for (auto match = lineEnd.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch end = match.next();
        lines.append({text.mid(start, end.capturedStart() - start), end.captured()});
        start = end.capturedEnd();
    }
    // Text after the last end becomes a line with no end, and a trailing end adds no empty line:
    // "a\nb" gives two lines, "a\n" gives one.
    if (start < text.size())
        lines.append({text.mid(start), {}});
    return lines;
}

// Whether a line sets `key`, as the reader finds it.
bool sets(const QString& line, const QString& key)
{
    // Uses the same entry parser as reading does, so comments and spacing are judged alike; keys
    // match regardless of case.
    const std::optional<ConfIniEntry> entry = ConfIniEntryOf(line);
    return entry && entry->key.compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QByteArray> ConfIniWith(const QByteArray& original, const EditedSettings& values, QString& refusedKey)
{
    struct Wanted {
        QString key;
        QString value;
        std::optional<QString> byDefault;  // none: the key is always written
    };
    const auto yesNo = [](bool yes) { return yes ? QStringLiteral("YES") : QStringLiteral("NO"); };
    const SharingSettings& sharing = values.sharing;
    QList<Wanted> wanted = {
        {QStringLiteral("TCP_SERVER"), values.tcpServer, std::nullopt},
        {QStringLiteral("TCP_PORT"), values.tcpPort, std::nullopt},
        {QStringLiteral("RECONNECT"), yesNo(values.reconnect), QStringLiteral("YES")},
        {QStringLiteral("IMAGE_PATH"), values.imagePath, QString()},
        {QStringLiteral("SCREENSHOT"), yesNo(values.screenshotShown), std::nullopt},
        {QStringLiteral("ARCHIVE"), values.archive, QStringLiteral("YES")},
        {QStringLiteral("SHARE"), yesNo(sharing.Share), QStringLiteral("NO")},
        {QStringLiteral("SIDS_URL"), sharing.Url, SharingSettings::DEFAULT_URL},
        {QStringLiteral("CALLSIGN"), sharing.Callsign, QString()},
        {QStringLiteral("LATITUDE"), sharing.Latitude, QString()},
        {QStringLiteral("LONGITUDE"), sharing.Longitude, QString()},
        {QStringLiteral("NORAD_ID"), sharing.NoradId, QString()},
    };
    if (values.satnogsDb) {
        wanted.append({QStringLiteral("SATNOGS_DB_URL"), values.satnogsDb->Url, SatnogsDbSettings::DEFAULT_URL});
        wanted.append({QStringLiteral("SATNOGS_TOKEN"), values.satnogsDb->Token, QString()});
    }
    if (const std::optional<MqttSettings>& mqtt = values.mqtt) {
        wanted.append({QStringLiteral("MQTT"), mqtt->Url, QString()});
        wanted.append({QStringLiteral("MQTT_USERNAME"), mqtt->Username, QString()});
        wanted.append({QStringLiteral("MQTT_PASSWORD"), mqtt->Password, QString()});
        wanted.append({QStringLiteral("MQTT_CA"), mqtt->CaFile, QString()});
        wanted.append({QStringLiteral("MQTT_DISCOVERY"), yesNo(mqtt->Discovery), QStringLiteral("NO")});
    }
    // An empty port would be read as an invalid one: the lines the user had stay instead.
    if (values.tcpPort.isEmpty())
        wanted.removeIf([](const Wanted& w) { return w.key == QLatin1String("TCP_PORT"); });
    for (const Wanted& w : wanted) {
        // A line break in a value would write a second line, so the whole edit is refused and the
        // key is named.
        if (w.value.contains(u'\n') || w.value.contains(u'\r')) {
            refusedKey = w.key;
            return std::nullopt;
        }
    }
    const bool mark = original.startsWith("\xEF\xBB\xBF");
    QList<Line> lines = linesOf(ConfIniText(original));
    // New lines copy the first line's end, or use "\n" when there are no lines or only one without
    // an end.
    const QString newLineEnd = lines.isEmpty() || lines.front().end.isEmpty() ? QStringLiteral("\n") : lines.front().end;

    for (const auto& [key, value, byDefault] : wanted) {
        // A value equal to its default removes every line that sets the key instead of writing it.
        const bool remove = byDefault && value == *byDefault;
        qsizetype deciding = -1;
        // Walking backwards keeps the indices valid across removeAt; the first hit is the file's
        // last setting line, which is rewritten, while earlier ones stay as they were.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (!sets(lines[i].text, key))
                continue;
            if (remove) {
                lines.removeAt(i);
            } else if (deciding < 0) {
                deciding = i;
                lines[i].text = key + u'=' + value;
            }
        }
        if (deciding < 0 && !remove) {
            // A last line without an end gets one first, so the appended key starts its own line.
            if (!lines.isEmpty() && lines.back().end.isEmpty())
                lines.back().end = newLineEnd;
            lines.append({key + u'=' + value, newLineEnd});
        }
    }

    QString text;
    for (const Line& line : lines)
        text += line.text + line.end;
    return (mark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

bool ConfIniHoldsSecret(const QByteArray& content)
{
    const Settings settings = ParseSettings(content, {});
    // An MQTT password can also sit in the user info of the MQTT URL.
    return !settings.SatnogsDb.Token.isEmpty() || !settings.Mqtt.Password.isEmpty() || !QUrl(settings.Mqtt.Url).password().isEmpty();
}
