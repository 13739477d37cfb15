#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProgramPlaces;

// What conf.ini sets: the snapshot folder prefix, the TCP KISS server and the snapshot
// button. Read at start-up; the settings dialog writes it.
struct Settings {
    QString ImagePath;               // the default picture folder unless IMAGE_PATH sets it
    QString TcpServer;               // empty: no host
    QString TcpPortText;             // the TCP_PORT value as read (shown in the connection label)
    std::optional<quint16> TcpPort;  // set only for a whole number 1..65535
    bool ScreenshotShown = true;     // visibility of the snapshot button
    QString ConnectionLabel;         // "[" TcpServer ":" TcpPortText "]" once either key was read; empty otherwise
    QStringList Problems;            // messages for the status line (an invalid TCP_PORT, naming the value)
};

// Applies the lines of a conf.ini text, one after the other, over the defaults.
Settings ParseSettings(const QByteArray& content, const QString& defaultImagePath);

// Reads the conf.ini of `places`; a missing file leaves the defaults, silently.
Settings LoadSettings(const ProgramPlaces& places);

// The text of conf.ini, UTF-8 (a byte-order mark skipped) or else Latin-1.
QString ConfIniText(const QByteArray& content);
