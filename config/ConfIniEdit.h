#pragma once

#include <QByteArray>
#include <QString>

// The four settings of the settings dialog, as conf.ini values.
struct EditedSettings {
    QString tcpServer;
    QString tcpPort;
    QString imagePath;  // empty: the default picture folder
    bool screenshotShown = true;
};

// `original` (a conf.ini, possibly empty) with the four keys set to `values`. Comment
// lines, other keys, their order and line ends stay; the line that decides a key (its
// last) gets the new value, a missing key is added at the end, and an empty picture
// folder removes every IMAGE_PATH line so that the default applies. Written as UTF-8.
QByteArray ConfIniWith(const QByteArray& original, const EditedSettings& values);
