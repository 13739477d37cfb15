#pragma once

#include <optional>

#include <QString>
#include <QUrl>

struct SharingSettings;

// The station as a SiDS server is told of it, checked.
struct SidsStation {
    QUrl url;
    QString callsign;
    double latitude = 0;   // decimal degrees, north positive
    double longitude = 0;  // decimal degrees, east positive
    int noradId = 0;
};

// The station of `settings`; none, with `why` naming the setting that is missing or
// invalid, when sharing cannot start.
std::optional<SidsStation> CheckedStation(const SharingSettings& settings, QString& why);

// What the user should know before sharing to `url`: that a plain-http address sends the
// callsign and position unencrypted. Empty for https.
QString PlainHttpWarning(const QUrl& url);
