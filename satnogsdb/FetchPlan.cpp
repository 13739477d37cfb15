/*
 * Turns the settings into a SatNOGS DB fetch request, and decides where a fetch without a start
 * picks up, from the archive's newest SatNOGS DB reception; DatedLaterNote words the count
 * ContinueFromArchive gives back.
 */
#include "satnogsdb/FetchPlan.h"

#include <algorithm>

#include "config/Settings.h"

std::optional<FetchRequest> FetchRequestOf(const Settings& settings, const TimeRange& range, QString& why)
{
    const QString fromEnvironment = qEnvironmentVariable(SATNOGS_TOKEN_VARIABLE);
    // An environment variable that is set but empty falls back to conf.ini's token.
    const QString token = fromEnvironment.isEmpty() ? settings.SatnogsDb.Token : fromEnvironment;
    const QString& noradId = settings.Sharing.NoradId;
    // Only ASCII digits pass; the ID is checked before the token, so a missing ID is reported
    // first.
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

bool ContinueFromArchive(Archive& archive, qint64 nowMs, TimeRange& range, qint64& datedLater, QString& why)
{
    // Zeroed first so every return, early or failing, leaves a count.
    datedLater = 0;
    if (range.sinceMs)
        return true;
    NewestUpTo found;
    if (!archive.NewestReception(ReceptionSource::SatnogsDb, nowMs, found, why))
        return false;
    if (found.newestMs)
        range.sinceMs = *found.newestMs - CONTINUATION_OVERLAP_MS;
    datedLater = found.later;
    return true;
}

QString DatedLaterNote(qint64 datedLater)
{
    if (datedLater == 0)
        return {};
    return datedLater == 1
        ? QStringLiteral("1 archived SatNOGS DB reception is dated after the fetch began; it was not taken as where the last fetch ended")
        : QStringLiteral("%1 archived SatNOGS DB receptions are dated after the fetch began; they were not taken as where the last "
                         "fetch ended").arg(datedLater);
}
