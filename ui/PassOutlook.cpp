/*
 * Turns an orbit and a station into the status line's pass text. PassOutlookAt finds the pass
 * under way at nowMs, if any, and the next pass after it. PassOutlookText words the pass under way
 * first, else the next one with its start, peak and wait, else says none was found.
 */
#include "ui/PassOutlook.h"

#include <cmath>

#include <QDateTime>

namespace {

constexpr double MINUTE_MS = 60000;
// Longer than any pass of a low orbit: a pass under way began within it.
constexpr double LONGEST_PASS_MS = 30 * MINUTE_MS;

QString utcMinute(double ms)
{
    // Rounds to the nearest minute, so 12:34:40 shows as 12:35.
    const auto minute = static_cast<qint64>(std::llround(ms / MINUTE_MS)) * static_cast<qint64>(MINUTE_MS);
    return QDateTime::fromMSecsSinceEpoch(minute, Qt::UTC).toString(QStringLiteral("HH:mm"));
}

QString maxText(const Pass& pass)
{
    return QStringLiteral("max %1\u00b0").arg(std::lround(pass.maxElevationDeg));
}

QString inText(double ms)
{
    // A start already past counts as 0 minutes; 95 minutes reads "in 1 h 35 min".
    const long minutes = std::max(0L, std::lround(ms / MINUTE_MS));
    if (minutes < 60)
        return QStringLiteral("in %1 min").arg(minutes);
    return QStringLiteral("in %1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

} // namespace

PassOutlook PassOutlookAt(const Orbit& orbit, const Geodetic& station, double minElevationDeg, double nowMs)
{
    PassOutlook outlook;
    // The search spans an hour centred on now. A pass holding nowMs is kept, and when several do,
    // the last one listed wins.
    for (const Pass& pass : PassesOver(orbit, station, nowMs - LONGEST_PASS_MS, nowMs + LONGEST_PASS_MS, minElevationDeg)) {
        if (pass.aosMs <= nowMs && nowMs < pass.losMs)
            outlook.now = pass;
    }
    outlook.next = NextPass(orbit, station, nowMs, minElevationDeg);
    return outlook;
}

QString PassOutlookText(const PassOutlook& outlook, double nowMs)
{
    if (outlook.now)
        return QStringLiteral("Pass now, %1, until %2 UTC").arg(maxText(*outlook.now), utcMinute(outlook.now->losMs));
    if (outlook.next)
        return QStringLiteral("Next pass %1 UTC, %2, %3").arg(utcMinute(outlook.next->aosMs), maxText(*outlook.next),
                                                               inText(outlook.next->aosMs - nowMs));
    return QStringLiteral("No pass within %1 days").arg(std::lround(NEXT_PASS_WITHIN_MS / 86400000));
}
