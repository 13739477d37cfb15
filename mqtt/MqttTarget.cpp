/*
 * Turns a broker URL and the settings into an MqttTarget. It refuses a URL without an mqtt or
 * mqtts scheme and a host, a port outside 1 to 65535, or a prefix holding wildcards.
 */
#include "mqtt/MqttTarget.h"

#include <QUrl>

#include "config/Settings.h"

QString MqttTarget::Name() const
{
    return QStringLiteral("%1://%2:%3/%4").arg(tls ? QStringLiteral("mqtts") : QStringLiteral("mqtt"), host).arg(port).arg(prefix);
}

std::optional<MqttTarget> MqttTargetOf(const QString& url, const MqttSettings& settings, QString& why)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts")) || parsed.host().isEmpty()) {
        // The URL is shown with its password removed.
        why = QStringLiteral("not an mqtt:// or mqtts:// URL with a host: %1").arg(parsed.toDisplayString(QUrl::RemovePassword));
        return std::nullopt;
    }
    MqttTarget target;
    target.tls = scheme == QLatin1String("mqtts");
    target.host = parsed.host();
    // A URL without a port takes 8883 for mqtts and 1883 for mqtt.
    const int port = parsed.port(target.tls ? MqttTarget::TLS_PORT : MqttTarget::PLAIN_PORT);
    if (port < 1 || port > 65535) {
        why = QStringLiteral("not a port: %1").arg(port);
        return std::nullopt;
    }
    target.port = static_cast<quint16>(port);
    QString path = parsed.path();
    // Slashes at both ends are removed, so /site/a/ gives site/a. A path of only slashes keeps the
    // default prefix.
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    if (!path.isEmpty())
        target.prefix = path;
    // + and # are MQTT's wildcards, which a published topic cannot hold.
    if (target.prefix.contains(u'+') || target.prefix.contains(u'#')) {
        why = QStringLiteral("a topic prefix holds no + or #: %1").arg(target.prefix);
        return std::nullopt;
    }
    // An environment variable that is set but empty counts as unset. An empty part of the URL
    // falls through to the settings.
    const auto chosen = [](const char* variable, const QString& fromUrl, const QString& fromSettings) {
        const QString fromEnvironment = qEnvironmentVariable(variable);
        return !fromEnvironment.isEmpty() ? fromEnvironment : !fromUrl.isEmpty() ? fromUrl : fromSettings;
    };
    target.username = chosen("MQTT_USERNAME", parsed.userName(), settings.Username);
    target.password = chosen("MQTT_PASSWORD", parsed.password(), settings.Password);
    target.caFile = settings.CaFile;
    target.discovery = settings.Discovery;
    return target;
}
