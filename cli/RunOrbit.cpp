/*
 * Gathers the orbital element sets a run can use, from a TLE file and from an archive, together
 * with the station its settings give, into an OrbitContext. A TLE file's rejected sets are told
 * one by one, but the file fails only when no usable set is left. In RunOrbitContext a --tle file
 * that fails ends the call, while an archive that cannot be read is told and passed over.
 */
#include "cli/RunOrbit.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "archive/Archive.h"
#include "archive/ArchiveTarget.h"
#include "cli/DecodeArguments.h"
#include "cli/RunSettings.h"
#include "config/Settings.h"
#include "config/StationPlace.h"

std::optional<std::vector<TleSet>> ReadTleFile(const QString& path, QTextStream& err)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "vornak-decode: cannot read " << path << ": " << file.errorString() << '\n';
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    TleParse parsed = ParseTle(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    // Each rejected set is told, yet the usable ones are still returned.
    for (const TleProblem& problem : parsed.problems)
        err << "vornak-decode: " << path << ", " << QString::fromStdString(problem.Text()) << '\n';
    if (parsed.sets.empty()) {
        err << "vornak-decode: no element set to use in " << path << '\n';
        return std::nullopt;
    }
    return std::move(parsed.sets);
}

std::optional<std::vector<TleSet>> ReadArchiveTles(const QString& target, QTextStream& err)
{
    const ArchiveTarget named = ArchiveTargetNamed(target);
    // A SQLite target with no file gives an empty list before any archive object is made.
    if (named.kind == ArchiveTarget::Kind::Sqlite && !QFileInfo(named.location).isFile())
        return std::vector<TleSet>();
    const std::unique_ptr<Archive> archive = MakeArchive(named, {});
    std::vector<TleSet> sets;
    QString why;
    if (archive->Open(why) && archive->ReadTles(sets, why))
        return sets;
    err << "vornak-decode: cannot read the element sets of the archive " << archive->Name() << ": " << why << '\n';
    return std::nullopt;
}

std::optional<Geodetic> RunStation(const DecodeArguments& arguments, const ProgramPlaces& places)
{
    // The reason is dropped: here a station is optional.
    QString unset;
    return StationOfSettings(LoadSettings(SettingsPlacesOfRun(arguments, places)), unset);
}

std::optional<OrbitContext> RunOrbitContext(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err)
{
    std::vector<TleSet> sets;
    if (!arguments.tlePath.isEmpty()) {
        const std::optional<std::vector<TleSet>> fromFile = ReadTleFile(arguments.tlePath, err);
        if (!fromFile)
            return std::nullopt;
        sets = *fromFile;
    }
    // --archive wins over --from-archive; only one of the two is read.
    const QString& archive = arguments.archive.isEmpty() ? arguments.fromArchive : arguments.archive;
    if (!archive.isEmpty()) {
        const std::optional<std::vector<TleSet>> archived = ReadArchiveTles(archive, err);
        // A failed archive read has already been told and simply adds no sets.
        if (archived)
            sets.insert(sets.end(), archived->begin(), archived->end());
    }
    // No sets gives a null orbit rather than an Orbit over an empty list; the station is looked up
    // either way.
    return OrbitContext{sets.empty() ? nullptr : std::make_shared<const Orbit>(sets), RunStation(arguments, places)};
}
