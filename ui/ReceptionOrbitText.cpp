/*
 * Formats where the satellite was at a reception by asking the orbit context about that instant
 * and the station that heard it.
 */
#include "ui/ReceptionOrbitText.h"

QString ReceptionOrbitText(const OrbitContext& context, const Reception& reception, const LocaleText& locale)
{
    const std::optional<qint64> utcMs = reception.UtcMs();
    if (!utcMs)
        return {};
    // observer holds the station name's UTF-8 bytes, and the string_view built from them must stay
    // valid until the call to At below.
    const QByteArray observer = reception.station ? reception.station->toUtf8() : QByteArray();
    const std::optional<std::string_view> heardBy =
        reception.station ? std::optional(std::string_view(observer.constData(), static_cast<std::size_t>(observer.size()))) : std::nullopt;
    const std::optional<OrbitPoint> point = context.At(static_cast<double>(*utcMs), heardBy);
    if (!point)
        return {};
    const QString light = point->sunlit ? QStringLiteral("Sunlit") : QStringLiteral("Eclipse");
    if (!point->look)
        return light;
    // The point is swapped for the locale's separator, so 23.4 becomes 23,4 where the separator is
    // a comma.
    const QString elevation = QString::number(point->look->elevationDeg, 'f', 1).replace(u'.', locale.DecimalSeparator());
    return QStringLiteral("%1 \u00b7 elevation %2\u00b0").arg(light, elevation);
}
