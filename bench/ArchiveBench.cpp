/*
 * Times PostgresArchive writes with Google Benchmark: 200,000 synthetic receptions, in batches of
 * 5,000, go into a fresh database on a throwaway server, and only the batch writes are timed.
 */
#include <benchmark/benchmark.h>

#include <span>

#include "SyntheticBeacons.h"
#include "archive/PostgresArchive.h"
#include "support/ThrowawayPostgres.h"

namespace {

constexpr int FRAMES = 200000;
constexpr std::size_t BATCH = 5000;

// A station's live receptions of 200,000 distinct beacons, one a second.
std::vector<ArchiveEntry> receptions()
{
    std::vector<ArchiveEntry> entries;
    entries.reserve(FRAMES);
    for (int n = 0; n < FRAMES; ++n) {
        const QByteArray beacon = SyntheticPassBeacon(n);
        ArchiveEntry entry;
        std::copy(beacon.begin(), beacon.end(), entry.frame.begin());
        // Each reception is one second after the previous one; for n = 3 it is 1643155200000 +
        // 3000 ms.
        entry.reception = Reception(SyntheticClockText(n), 1643155200000 + n * 1000LL);
        entry.station = QStringLiteral("DK0VOR");
        entry.origin = QStringLiteral("127.0.0.1:8001");
        entries.push_back(std::move(entry));
    }
    return entries;
}

// One writer over a local socket into an empty team archive: the 200,000 receptions in
// batches of 5,000, on a PostgreSQL server of the benchmark's own with its default
// settings (every commit synced).
void BM_PostgresWrite(benchmark::State& state)
{
    static ThrowawayPostgres server;
    static const std::vector<ArchiveEntry> entries = receptions();
    static int run = 0;
    if (!server.Problem().isEmpty()) {
        state.SkipWithError(server.Problem().toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets a new database, so every run writes into an empty archive; run only
        // counts up, so no name repeats.
        const QString database = QStringLiteral("bench%1").arg(++run);
        server.CreateDatabase(database);
        auto archive = std::make_unique<PostgresArchive>(server.Uri(database));
        QString why;
        bool written = archive->Open(why);
        ArchiveWrite added;
        state.ResumeTiming();
        for (std::size_t at = 0; written && at < entries.size(); at += BATCH)
            written = archive->Write(std::span(entries).subspan(at, BATCH), added, why);
        state.PauseTiming();
        // The archive is reset before DROP DATABASE, which PostgreSQL refuses while any session is
        // connected to that database.
        archive.reset();
        PostgresSession(server.Uri(QStringLiteral("postgres"))).Run(QStringLiteral("DROP DATABASE %1").arg(database));
        // Every beacon is distinct, so a complete run must report exactly FRAMES new frames;
        // anything less skips the benchmark with the reason.
        if (!written || added.newFrames != FRAMES) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 of %2 frames written: %3").arg(added.newFrames).arg(FRAMES).arg(why)));
            return;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(BM_PostgresWrite)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
