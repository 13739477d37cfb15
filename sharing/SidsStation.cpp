/*
 * Turns the raw sharing settings into a checked SidsStation. Every setting is parsed first, then
 * the checks run in a fixed order, and the first that fails names its setting in `why`. A station
 * is returned only when all of them pass.
 */
#include "sharing/SidsStation.h"

#include <algorithm>

#include "config/Settings.h"

namespace {

std::optional<double> degrees(const QString& text, double limit)
{
    bool ok = false;
    const double value = text.toDouble(&ok);  // a decimal point, whatever the user's locale
    // Written as a negated range so that NaN, for which every comparison is false, fails too.
    if (!ok || !(value >= -limit && value <= limit))
        return std::nullopt;
    return value;
}

// Why a callsign cannot be sent as the SiDS source; empty when it can.
QString callsignProblem(const QString& callsign)
{
    if (callsign.isEmpty())
        return QStringLiteral("CALLSIGN is missing");
    // Any Unicode space, tab or newline counts as a blank.
    if (std::any_of(callsign.begin(), callsign.end(), [](QChar c) { return c.isSpace(); }))
        return QStringLiteral("CALLSIGN is invalid: a callsign holds no blanks");
    // Checked after blanks, so a tab is reported as a blank, not as a control character.
    if (std::any_of(callsign.begin(), callsign.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("CALLSIGN is invalid: it holds control characters");
    return {};
}

} // namespace

QString PlainHttpWarning(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return {};
    return QStringLiteral("SIDS_URL is plain http: your callsign and position are sent unencrypted");
}

std::optional<SidsStation> CheckedStation(const SharingSettings& settings, QString& why)
{
    const QUrl url(settings.Url, QUrl::StrictMode);
    const std::optional<double> latitude = degrees(settings.Latitude, 90);
    const std::optional<double> longitude = degrees(settings.Longitude, 180);
    bool idOk = false;
    // toInt fails on text it cannot read whole, such as "25544a"; zero and negative numbers are
    // turned away below.
    const int noradId = settings.NoradId.toInt(&idOk);
    // An address with a valid scheme but no host fails here too.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) || url.host().isEmpty())
        why = QStringLiteral("SIDS_URL is not an http or https address");
    else if (const QString problem = callsignProblem(settings.Callsign); !problem.isEmpty())
        why = problem;
    else if (!latitude)
        why = QStringLiteral("LATITUDE is missing or not decimal degrees from -90 to 90");
    else if (!longitude)
        why = QStringLiteral("LONGITUDE is missing or not decimal degrees from -180 to 180");
    else if (!idOk || noradId <= 0)
        why = QStringLiteral("NORAD_ID is missing or not a catalogue number");
    else
        return SidsStation{url, settings.Callsign, *latitude, *longitude, noradId};
    return std::nullopt;
}
