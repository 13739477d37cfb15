#include "archive/Archive.h"

#include <algorithm>
#include <array>
#include <numeric>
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

void SortByTime(FieldSeries& series)
{
    if (std::is_sorted(series.utcMs.begin(), series.utcMs.end()))
        return;
    std::vector<std::size_t> order(series.utcMs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return series.utcMs[a] < series.utcMs[b]; });
    FieldSeries sorted;
    sorted.utcMs.reserve(order.size());
    sorted.values.reserve(order.size());
    for (const std::size_t k : order) {
        sorted.utcMs.push_back(series.utcMs[k]);
        sorted.values.push_back(series.values[k]);
    }
    series = std::move(sorted);
}
