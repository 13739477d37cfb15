#include "archive/Archive.h"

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
