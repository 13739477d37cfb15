/*
 * Puts orbital element sets into an archive and places receptions again. store opens the archive,
 * keeps the sets and tells what was added and placed. StoreTleFile reads the sets from a file.
 * FetchTles builds a request from the settings, and FetchTlesInto runs the fetcher in a nested
 * event loop, keeps whatever sets came, and chooses the status by whether the fetch was whole.
 * UpdateOrbit stores a --tle file first, when one is given, then places every reception.
 */
#include "cli/OrbitCommands.h"

#include <QEventLoop>
#include <QTextStream>

#include "archive/ArchiveOrbit.h"
#include "archive/Archive.h"
#include "archive/ArchiveTarget.h"
#include "cli/DecodeArguments.h"
#include "cli/RunOrbit.h"
#include "cli/RunSettings.h"
#include "cli/StopSignals.h"
#include "config/Settings.h"
#include "satnogsdb/FetchPlan.h"
#include "satnogsdb/SatnogsDbFetcher.h"
#include "satnogsdb/TelemetryPage.h"

namespace {

// Keeps `sets` from `source` in the archive `target` and tells what that did.
int store(const std::vector<TleSet>& sets, const QString& source, const QString& target, const std::optional<Geodetic>& station,
          QTextStream& err)
{
    const std::unique_ptr<Archive> archive = MakeArchive(ArchiveTargetNamed(target), {});
    StoredTles stored;
    QString why;
    // StoreTles runs only once Open succeeds; `why` holds the reason of whichever failed.
    if (!archive->Open(why)
        || !StoreTles(*archive, sets, source, QDateTime::currentMSecsSinceEpoch(), station, stored, why)) {
        err << "vornak-decode: cannot keep the element sets in the archive " << archive->Name() << ": " << why << '\n';
        return 1;
    }
    err << "vornak-decode: " << sets.size() << " element sets from " << source << ": " << stored.added << " new to the archive "
        << archive->Name() << ", " << stored.placed << " receptions placed again\n";
    return 0;
}

} // namespace

int StoreTleFile(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err)
{
    const std::optional<std::vector<TleSet>> sets = ReadTleFile(arguments.tlePath, err);
    // A file that cannot be read gives 1 without touching the archive.
    return sets ? store(*sets, arguments.tlePath, arguments.archive, RunStation(arguments, places), err) : 1;
}

int FetchTles(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err)
{
    QString why;
    const std::optional<FetchRequest> request = FetchRequestOf(LoadSettings(SettingsPlacesOfRun(arguments, places)), {}, why);
    if (!request) {
        err << "vornak-decode: cannot fetch from the SatNOGS DB: " << why << '\n';
        return 1;
    }
    return FetchTlesInto(*request, arguments.archive, RunStation(arguments, places), err);
}

int FetchTlesInto(const FetchRequest& request, const QString& target, const std::optional<Geodetic>& station, QTextStream& err)
{
    // A stop of the run cancels the fetch; the loop below ends only on Finished.
    const std::unique_ptr<SatnogsDbFetcher> fetcher = SatnogsDbFetcher::ForElementSets(request);
    QEventLoop loop;
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::Stopped, fetcher.get(), &SatnogsDbFetcher::Cancel);
    QObject::connect(fetcher.get(), &SatnogsDbFetcher::Notice, [&err](const QString& message) {
        err << "vornak-decode: element sets: " << message << Qt::endl;
    });
    QObject::connect(fetcher.get(), &SatnogsDbFetcher::Finished, &loop, &QEventLoop::quit);
    fetcher->Start();
    loop.exec();
    if (fetcher->Ended() == SatnogsDbFetcher::End::Stopped)
        err << "vornak-decode: the fetch of element sets stopped: " << fetcher->StopReason() << '\n';
    else if (fetcher->Ended() == SatnogsDbFetcher::End::Cancelled)
        err << "vornak-decode: the fetch of element sets was stopped\n";
    // What came is kept, whatever ended the fetch.
    const int stored = fetcher->Tles().empty() ? 0 : store(fetcher->Tles(), SATNOGS_DB_ORIGIN, target, station, err);
    // "No element set" is said only when the whole fetch came back empty, not when it ended early.
    if (fetcher->Tles().empty() && fetcher->FetchedWhole())
        err << "vornak-decode: the SatNOGS DB has no element set of NORAD " << request.noradId << '\n';
    // A fetch that was not whole gives 1 even when its sets were stored. For example, a fetch
    // cancelled after 5 sets keeps them and returns 1.
    return fetcher->FetchedWhole() ? stored : 1;
}

int UpdateOrbit(const DecodeArguments& arguments, const ProgramPlaces& places, QTextStream& err)
{
    const std::optional<Geodetic> station = RunStation(arguments, places);
    // A --tle file is stored first; if that fails, nothing is placed.
    if (!arguments.tlePath.isEmpty() && StoreTleFile(arguments, places, err) != 0)
        return 1;
    const std::unique_ptr<Archive> archive = MakeArchive(ArchiveTargetNamed(arguments.archive), {});
    qint64 placed = 0;
    QString why;
    // Placing runs only once Open succeeds, from `station` where given.
    if (!archive->Open(why) || !PlaceAllReceptions(*archive, station, placed, why)) {
        err << "vornak-decode: cannot place the receptions of the archive " << archive->Name() << ": " << why << '\n';
        return 1;
    }
    err << "vornak-decode: " << placed << " receptions of " << archive->Name() << " placed again\n";
    return 0;
}
