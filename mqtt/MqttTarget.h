#pragma once

#include <optional>

#include <QString>

struct MqttSettings;

// A broker and how to speak to it: from mqtt://[user[:password]@]host[:port][/prefix] or
// mqtts://... (TLS, port 8883 unless given; the system's CA certificates or MQTT_CA's), the
// user and password from the environment's MQTT_USERNAME and MQTT_PASSWORD, else the URL's,
// else the settings'. The topics' prefix is "vornak" unless the URL's path gives one.
struct MqttTarget {
    static constexpr quint16 PLAIN_PORT = 1883;
    static constexpr quint16 TLS_PORT = 8883;

    QString host;
    quint16 port = PLAIN_PORT;
    bool tls = false;
    QString prefix = QStringLiteral("vornak");
    QString username;
    QString password;
    QString caFile;
    bool discovery = false;

    // "mqtts://broker.example.org:8883/vornak", without user or password: for messages.
    QString Name() const;

    bool operator==(const MqttTarget&) const = default;
};

// None, with why, for a URL that names no broker this way.
std::optional<MqttTarget> MqttTargetOf(const QString& url, const MqttSettings& settings, QString& why);
