#include "satnogsdb/FetchPlan.h"

#include <algorithm>

#include "config/Settings.h"

std::optional<FetchRequest> FetchRequestOf(const Settings& settings, const TimeRange& range, QString& why)
{
    const QString fromEnvironment = qEnvironmentVariable(SATNOGS_TOKEN_VARIABLE);
    const QString token = fromEnvironment.isEmpty() ? settings.SatnogsDb.Token : fromEnvironment;
    const QString& noradId = settings.Sharing.NoradId;
    const bool digits = !noradId.isEmpty() && std::all_of(noradId.begin(), noradId.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        why = noradId.isEmpty() ? QStringLiteral("NORAD_ID is not set: the SatNOGS DB needs the satellite's catalogue number")
                                : QStringLiteral("NORAD_ID \"%1\" is not a catalogue number").arg(noradId);
        return std::nullopt;
    }
    if (token.isEmpty()) {
        why = QStringLiteral("no SatNOGS DB token: set SATNOGS_TOKEN in conf.ini or the environment variable %1")
                  .arg(QLatin1String(SATNOGS_TOKEN_VARIABLE));
        return std::nullopt;
    }
    return FetchRequest{QUrl(settings.SatnogsDb.Url), noradId, token.toUtf8(), range};
}

bool ContinueFromArchive(Archive& archive, TimeRange& range, QString& why)
{
    if (range.sinceMs)
        return true;
    std::optional<qint64> newestMs;
    if (!archive.NewestReception(ReceptionSource::SatnogsDb, newestMs, why))
        return false;
    if (newestMs)
        range.sinceMs = *newestMs - CONTINUATION_OVERLAP_MS;
    return true;
}
