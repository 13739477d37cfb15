/*
 * Maps each reception source to its archived name and back through one shared table, and builds
 * time ranges from reception instants.
 */
#include "archive/Archive.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

const std::array<std::pair<ReceptionSource, const char*>, 4> SOURCE_NAMES = {{
    {ReceptionSource::Live, "live"},
    {ReceptionSource::KissFile, "kiss-file"},
    {ReceptionSource::SatnogsExport, "satnogs-export"},
    {ReceptionSource::SatnogsDb, "satnogs-db"},
}};

} // namespace

QString SourceName(ReceptionSource source)
{
    for (const auto& [known, name] : SOURCE_NAMES) {
        if (known == source)
            return QString::fromLatin1(name);
    }
    // A source missing from SOURCE_NAMES yields an empty name.
    return {};
}

ReceptionSource SourceNamed(const QString& name)
{
    for (const auto& [source, known] : SOURCE_NAMES) {
        if (name == QLatin1String(known))
            return source;
    }
    return ReceptionSource::Live;
}

TimeRange ReceptionSpan(std::span<const ArchiveEntry> entries)
{
    TimeRange span;
    for (const ArchiveEntry& entry : entries) {
        if (const std::optional<qint64> ms = entry.reception.utcMs)
            span = Joined(span, {*ms, *ms + 1});
    }
    return span;
}

TimeRange Joined(const TimeRange& a, const TimeRange& b)
{
    if (a.IsOpen())
        return b;
    if (b.IsOpen())
        return a;
    // Both ends are dereferenced, so neither range may be open at one end only.
    return {std::min(*a.sinceMs, *b.sinceMs), std::max(*a.untilMs, *b.untilMs)};
}
