#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "config/Settings.h"

// The settings of the settings dialog, as conf.ini values.
struct EditedSettings {
    QString tcpServer;
    QString tcpPort;    // empty: the TCP_PORT lines stay as they are
    QString imagePath;  // empty: the default picture folder
    bool screenshotShown = true;
    SharingSettings sharing = {};
    bool reconnect = true;
    QString archive = QStringLiteral("YES");
    // None: the SATNOGS_DB_URL and SATNOGS_TOKEN lines stay as they are.
    std::optional<SatnogsDbSettings> satnogsDb = std::nullopt;
    // None: the MQTT lines stay as they are.
    std::optional<MqttSettings> mqtt = std::nullopt;
};

// `original` (a conf.ini, possibly empty) with the dialog's keys set to `values`. Comment
// lines, other keys, their order and line ends stay; the line that decides a key (its
// last) gets the new value and a missing key is added at the end. A value that is its
// key's default (an empty picture folder, reconnecting on, sharing off and its settings
// empty or default) removes every line of the key instead, so that the default applies.
// Written as UTF-8. Every value is one line: none, with `refusedKey` naming the key, when
// a value holds a line break, which would make the rest of it a line of its own.
std::optional<QByteArray> ConfIniWith(const QByteArray& original, const EditedSettings& values, QString& refusedKey);

// Whether a conf.ini text holds a secret, a SatNOGS DB token or an MQTT password (its own key's
// or the broker URL's): then only its owner may read the file.
bool ConfIniHoldsSecret(const QByteArray& content);
