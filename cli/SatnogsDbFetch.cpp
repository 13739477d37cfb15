/*
 * Fetches frames from the SatNOGS DB into the archive, then element sets. plannedFetch turns the
 * settings into a request and moves its range on from what the archive already holds.
 * FetchFromSatnogsDb then runs a SatnogsDbFetcher that feeds a record pipeline whose only sink is
 * the archive, inside a local event loop that Finished ends. A stop signal and an archive that
 * gives up both cancel the fetch. After the loop, the counts go to err, and the status folds
 * together the fetch, the archive's finish and, unless the fetch was cancelled, the element-set
 * fetch.
 */
#include "cli/SatnogsDbFetch.h"

#include <QEventLoop>
#include <QTextStream>

#include "archive/ArchiveTarget.h"
#include "cli/DecodeArguments.h"
#include "cli/DecoderArchive.h"
#include "cli/OrbitCommands.h"
#include "cli/RunOrbit.h"
#include "cli/StopSignals.h"
#include "cli/RunSettings.h"
#include "config/ProgramPlaces.h"
#include "config/Settings.h"
#include "core/time/Clock.h"
#include "satnogsdb/FetchPlan.h"
#include "satnogsdb/SatnogsDbFetcher.h"
#include "satnogsdb/TelemetryPage.h"

namespace {

// What to fetch: the settings' request, continuing from the archive without --since;
// `datedLater` counts the archived receptions passed over, dated after now.
std::optional<FetchRequest> plannedFetch(const DecodeArguments& parsed, const ProgramPlaces& places, qint64& datedLater,
                                         QTextStream& err)
{
    const ProgramPlaces settingsPlaces = SettingsPlacesOfRun(parsed, places);
    QString why;
    // --since and --until form the range; ContinueFromArchive may then change request->range in
    // place.
    std::optional<FetchRequest> request = FetchRequestOf(LoadSettings(settingsPlaces), {parsed.sinceMs, parsed.untilMs}, why);
    if (!request) {
        err << "vornak-decode: cannot fetch from the SatNOGS DB: " << why << '\n';
        return std::nullopt;
    }
    // This archive is opened only to read where it leaves off; the one that is written is started
    // separately below.
    const std::unique_ptr<Archive> archive = MakeArchive(ArchiveTargetNamed(parsed.archive), {});
    const qint64 nowMs = Clock::System().NowUtc().toMSecsSinceEpoch();
    if (!archive->Open(why) || !ContinueFromArchive(*archive, nowMs, request->range, datedLater, why)) {
        err << "vornak-decode: cannot read the archive " << archive->Name() << ": " << why << '\n';
        return std::nullopt;
    }
    return request;
}

} // namespace

int FetchFromSatnogsDb(const DecodeArguments& parsed, const ProgramPlaces& places, QTextStream& err)
{
    qint64 datedLater = 0;
    const std::optional<FetchRequest> request = plannedFetch(parsed, places, datedLater, err);
    if (!request)
        return 1;
    // A second handle on the same archive target, this one writing; its Sink is the pipeline's
    // only sink.
    const std::unique_ptr<DecoderArchive> archive =
        DecoderArchive::Start(parsed, places, ReceptionSource::SatnogsDb, SATNOGS_DB_ORIGIN, err);
    RecordPipeline pipeline;
    pipeline.AddSink(archive->Sink());
    SatnogsDbFetcher fetcher(*request, pipeline);
    QEventLoop loop;
    StopSignals stop;
    QObject::connect(&stop, &StopSignals::Stopped, &fetcher, &SatnogsDbFetcher::Cancel);
    // An archive that has given up takes nothing more: fetching on would be for nothing.
    QObject::connect(&archive->Writer(), &ArchiveWriter::StateChanged, &fetcher, [&fetcher](const ArchiveState& state) {
        if (state.writing == ArchiveState::Writing::GaveUp)
            fetcher.Cancel();
    });
    QObject::connect(&fetcher, &SatnogsDbFetcher::Notice, [&err](const QString& message) {
        err << "vornak-decode: " << message << Qt::endl;
    });
    // exec returns only once Finished is emitted; each way of stopping goes through Cancel.
    QObject::connect(&fetcher, &SatnogsDbFetcher::Finished, &loop, &QEventLoop::quit);
    fetcher.Start();
    loop.exec();

    const FetchCounts& counts = fetcher.Counts();
    if (fetcher.Ended() == SatnogsDbFetcher::End::Stopped)
        err << "vornak-decode: the fetch stopped: " << fetcher.StopReason() << '\n';
    else if (fetcher.Ended() == SatnogsDbFetcher::End::Cancelled)
        err << "vornak-decode: the fetch was stopped\n";
    err << "vornak-decode: fetched " << counts.pages << " pages from the SatNOGS DB: " << counts.frames << " frames, "
        << counts.nonBeacons << " non-beacons left out";
    if (counts.skippedPages > 0)
        err << ", " << counts.skippedPages << " pages skipped";
    if (counts.unreadable > 0)
        err << ", " << counts.unreadable << " unreadable entries left out";
    err << Qt::endl;
    if (const QString note = DatedLaterNote(datedLater); !note.isEmpty())
        err << "vornak-decode: " << note << Qt::endl;
    // Finish is called whatever the fetch did; a fetch that was not whole counts as status 1.
    const int fetched = WorseStatus(fetcher.FetchedWhole() ? 0 : 1, archive->Finish());
    // A cancelled run, whether by signal or by the archive giving up, skips fetching the element
    // sets.
    if (fetcher.Ended() == SatnogsDbFetcher::End::Cancelled)
        return fetched;
    // The element sets go to the same archive target, and their status is folded in as well.
    return WorseStatus(fetched, FetchTlesInto(*request, parsed.archive, RunStation(parsed, places), err));
}
