/*
 * Builds the form for one frame. Each value becomes UTF-8 and is percent-encoded, and the
 * name=value pairs are joined with '&' in the fixed order of the table below.
 */
#include "sharing/SidsForm.h"

#include <cmath>

#include "sharing/SidsStation.h"

namespace {

// Every byte but the unreserved ones percent-encoded, so that no server reads it otherwise.
QByteArray formEncoded(const QString& text)
{
    // Only letters, digits and - . _ ~ stay as they are; a space becomes %20, not '+'.
    return text.toUtf8().toPercentEncoding();
}

QString hemisphere(double degrees, char positive, char negative)
{
    // Four decimals and a letter for the sign: -70.5 with 'E' and 'W' gives "70.5000W".
    return QString::number(std::abs(degrees), 'f', 4) + QLatin1Char(degrees < 0 ? negative : positive);
}

} // namespace

QByteArray SidsFormFields(const SidsStation& station, const QByteArray& frame, const QDateTime& receivedUtc)
{
    const std::pair<const char*, QString> fields[] = {
        {"noradID", QString::number(station.noradId)},
        {"source", station.callsign},
        {"timestamp", receivedUtc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))},
        {"frame", QString::fromLatin1(frame.toHex().toUpper())},
        {"locator", QStringLiteral("longLat")},
        {"longitude", hemisphere(station.longitude, 'E', 'W')},
        {"latitude", hemisphere(station.latitude, 'N', 'S')},
        {"version", QStringLiteral(VORNAK_VERSION)},
    };
    QByteArray encoded;
    for (const auto& [name, value] : fields) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += name;
        encoded += '=';
        encoded += formEncoded(value);
    }
    return encoded;
}
