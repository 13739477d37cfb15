// Fetching from a stand-in SatNOGS DB on 127.0.0.1, pages of 25 frames over one kept-alive
// connection, through the record pipeline into an empty SQLite archive: frames archived per
// second, the archive's last batch written as soon as the fetch has ended.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTemporaryDir>

#include "SyntheticBeacons.h"
#include "archive/ArchiveSink.h"
#include "archive/ArchiveWriter.h"
#include "satnogsdb/SatnogsDbFetcher.h"
#include "satnogsdb/TelemetryPage.h"
#include "support/StandInSatnogsDb.h"

namespace {

constexpr int PAGE = 25;

void BM_FetchIntoEmptyArchive(benchmark::State& state)
{
    // Taken from the benchmark's argument: 80 or 400 pages, or 2,000 or 10,000 frames.
    const int pages = static_cast<int>(state.range(0));
    std::vector<QByteArray> bodies;
    for (int page = 0; page < pages; ++page) {
        std::vector<StandInSatnogsDb::Entry> entries;
        // Frame numbers run from page × 25 to page × 25 + 24, so no two pages share a frame (page
        // 2 holds 50 to 74) and every frame is new to the archive.
        for (int n = page * PAGE; n < (page + 1) * PAGE; ++n)
            entries.push_back({SyntheticPassBeacon(n), QStringLiteral("2022-01-26T19:00:00Z"), QStringLiteral("DK0VOR")});
        bodies.push_back(StandInSatnogsDb::PageBody(entries));
    }
    qint64 archived = 0;
    for (auto _ : state) {
        // The timer is paused while each iteration gets a new folder, a new server and its queued
        // answers, so every timed fetch starts with an empty archive.
        state.PauseTiming();
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("archive.sqlite"));
        StandInSatnogsDb db;
        for (int page = 0; page < pages; ++page)
            db.Answer(db.Page(bodies[static_cast<std::size_t>(page)], page + 1 < pages ? page + 2 : 0));
        state.ResumeTiming();

        ArchiveWriter writer({ArchiveTarget::Kind::Sqlite, file}, folder.filePath(QStringLiteral("local.sqlite")));
        ArchiveSink sink(writer, ReceptionSource::SatnogsDb, SATNOGS_DB_ORIGIN, QString(), std::stop_token());
        RecordPipeline pipeline;
        pipeline.AddSink(sink);
        SatnogsDbFetcher fetcher({db.Url(), QStringLiteral("99999"), "benchmark-token", {}}, pipeline);
        QEventLoop loop;
        QObject::connect(&fetcher, &SatnogsDbFetcher::Finished, &loop, &QEventLoop::quit);
        fetcher.Start();
        loop.exec();
        // The last batch is written here, still within the timed part.
        const ArchiveState end = writer.Finish();
        // An early stop of the fetch, any frame left unarchived, or a different count ends the
        // whole benchmark with an error.
        if (!fetcher.FetchedWhole() || end.notArchived > 0 || end.newFrames != pages * PAGE) {
            state.SkipWithError("the fetch did not archive every frame");
            return;
        }
        archived += end.newFrames;
    }
    // kIsRate divides the frames archived across all iterations by the measured time.
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(archived), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FetchIntoEmptyArchive)->Arg(80)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
