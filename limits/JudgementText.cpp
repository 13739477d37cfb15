/*
 * Builds the texts shown for alarms: a UTC time of day, what a value crossed, and the status line
 * for latched alarms. Captions, units and words come from the beacon format's field table.
 */
#include "limits/JudgementText.h"

#include <QDateTime>
#include <QLocale>

#include "core/BeaconFormat.h"

namespace {

QString captionOf(int field)
{
    const auto caption = BeaconFormat::FIELDS[static_cast<std::size_t>(field)].caption;
    return QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
}

QString unitOf(int field)
{
    const auto unit = BeaconFormat::FIELDS[static_cast<std::size_t>(field)].unit;
    // The leading space makes "6.6" + " V"; an empty unit adds nothing.
    return unit.empty() ? QString() : u' ' + QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size()));
}

} // namespace

QString AlarmClockText(qint64 utcMs)
{
    // Only the time of day in UTC is shown; the date is dropped.
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" UTC");
}

QString CrossingText(int field, const Crossing& crossing, double value)
{
    // No threshold means Judge matched a word, and the limit is then "red" or "yellow".
    if (!crossing.threshold) {
        const auto words = BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words;
        const auto index = static_cast<std::size_t>(value);
        // Uses the same indexing rule as Judge; a value that names no word is shown as a number.
        const QString word = value >= 0 && index < words.size()
            ? QString::fromLatin1(words[index].data(), static_cast<qsizetype>(words[index].size()))
            : QString::number(value);
        return QStringLiteral("%1 is a %2 word").arg(word, crossing.limit);
    }
    // Numeric limit names are severity and side joined by '_'; "red_low" gives "red" and "low".
    // Any side other than "low" reads "Above". For a field in V, red_low 6.6 gives "Below the red
    // low limit 6.6 V".
    const QStringList parts = crossing.limit.split(u'_');
    // Shortest round-trip text shows 6.6 rather than a long binary expansion.
    return QStringLiteral("%1 the %2 %3 limit %4%5")
        .arg(parts.value(1) == QLatin1String("low") ? QStringLiteral("Below") : QStringLiteral("Above"), parts.value(0), parts.value(1),
             QString::number(*crossing.threshold, 'g', QLocale::FloatingPointShortest), unitOf(field));
}

QString LatchedAlarmsText(const std::vector<AlarmRow>& latched)
{
    if (latched.empty())
        return {};
    // Only the first row is named, so the caller's order decides which alarm the line shows;
    // Latched puts the worst and newest first.
    const AlarmRow& first = latched.front();
    QString text = QStringLiteral("%1 %2: %3 %4").arg(latched.size()).arg(latched.size() == 1 ? QStringLiteral("alarm") : QStringLiteral("alarms"),
                                                          captionOf(first.field), SeverityName(first.severity));
    // A standing alarm shows "since" its start, and an ended one with both instants shows "from …
    // to". Without a start instant, or an ended alarm without an end instant, only the count,
    // caption and severity appear.
    if (first.startMs && !first.endFrame)
        text += QStringLiteral(" since ") + AlarmClockText(*first.startMs);
    else if (first.startMs && first.endMs)
        text += QStringLiteral(" from %1 to %2").arg(AlarmClockText(*first.startMs), AlarmClockText(*first.endMs));
    return text;
}
