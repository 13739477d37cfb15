#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

// What conf.ini in the program folder sets: the snapshot folder prefix, the TCP KISS
// server and the snapshot button. Read once at start-up, never written.
struct Settings {
    QString ImagePath;               // the program folder followed by "/" unless IMAGE_PATH sets it
    QString TcpServer;               // empty: no host
    QString TcpPortText;             // the TCP_PORT value as read (shown in the connection label)
    std::optional<quint16> TcpPort;  // set only for a whole number 1..65535
    bool ScreenshotShown = true;     // visibility of the snapshot button
    QString ConnectionLabel;         // "[" TcpServer ":" TcpPortText "]" once either key was read; empty otherwise
    QStringList Problems;            // messages for the status line (an invalid TCP_PORT, naming the value)
};

// Applies the lines of a conf.ini text, one after the other, over the defaults.
Settings ParseSettings(const QByteArray& content, const QString& programFolder);

// Reads programFolder + "/conf.ini"; a missing file leaves the defaults, silently.
Settings LoadSettings(const QString& programFolder);
