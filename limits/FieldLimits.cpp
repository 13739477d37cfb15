/*
 * Names severities and judges one value against one field's limits, giving the worst limit it
 * crosses. A field the beacon format shows as words is judged by the word its value indexes, with
 * red words before yellow. A numeric field checks both red limits before either yellow one.
 */
#include "limits/FieldLimits.h"

#include "core/BeaconFormat.h"

QString SeverityName(Severity severity)
{
    switch (severity) {
    case Severity::Yellow: return QStringLiteral("yellow");
    case Severity::Red: return QStringLiteral("red");
    case Severity::None: break;
    }
    // None, and any other value, gives empty text.
    return {};
}

bool FieldLimits::Judges() const
{
    // A field that is enabled but has no limit and no word list judges nothing.
    return enabled && (redLow || yellowLow || yellowHigh || redHigh || !redWords.isEmpty() || !yellowWords.isEmpty());
}

Crossing Judge(int field, const FieldLimits& limits, double value)
{
    // A default Crossing: severity None, empty limit name, no threshold.
    if (!limits.Judges())
        return {};
    const auto words = BeaconFormat::FIELDS[static_cast<std::size_t>(field)].words;
    if (!words.empty()) {
        const auto index = static_cast<std::size_t>(value);
        // A value that indexes no word, whether negative or past the list, is inside; word fields
        // never reach the numeric limits.
        if (value < 0 || index >= words.size())
            return {};
        const QString word = QString::fromLatin1(words[index].data(), static_cast<qsizetype>(words[index].size()));
        // A word in both lists is red; the empty threshold marks a word crossing, which
        // CrossingText reads.
        if (limits.redWords.contains(word))
            return {Severity::Red, QStringLiteral("red"), std::nullopt};
        if (limits.yellowWords.contains(word))
            return {Severity::Yellow, QStringLiteral("yellow"), std::nullopt};
        return {};
    }
    // Comparisons are strict, and red is checked before yellow; with red_low 6.6 and yellow_low
    // 7.0, a value of 6.5 gives red_low, while 6.6 gives yellow_low.
    if (limits.redLow && value < *limits.redLow)
        return {Severity::Red, QStringLiteral("red_low"), limits.redLow};
    if (limits.redHigh && value > *limits.redHigh)
        return {Severity::Red, QStringLiteral("red_high"), limits.redHigh};
    if (limits.yellowLow && value < *limits.yellowLow)
        return {Severity::Yellow, QStringLiteral("yellow_low"), limits.yellowLow};
    if (limits.yellowHigh && value > *limits.yellowHigh)
        return {Severity::Yellow, QStringLiteral("yellow_high"), limits.yellowHigh};
    return {};
}
