// The station's own SQLite archive: one field's numbers read back over a time range, and
// what archiving adds to a live frame's handling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>

#include <QTemporaryDir>

#include "SyntheticBeacons.h"
#include "TakeTimes.h"
#include "archive/ArchiveSink.h"
#include "archive/ArchiveTime.h"
#include "archive/ArchiveWriter.h"
#include "archive/SqliteArchive.h"
#include "core/FieldTable.h"

namespace {

constexpr qint64 FIRST_MS = 1643155200000;  // 2022-01-26 00:00:00 UTC

ArchiveEntry entry(int n)
{
    const QByteArray beacon = SyntheticPassBeacon(n);
    ArchiveEntry made;
    std::copy(beacon.begin(), beacon.end(), made.frame.begin());
    made.reception = Reception(SyntheticReceptionText(n), FIRST_MS + n * 1000LL);
    made.station = QStringLiteral("DK0VOR");
    made.source = ReceptionSource::SatnogsExport;
    made.origin = QStringLiteral("/srv/satnogs/export.csv");
    return made;
}

// 1,200,000 frames, one a second; made once for every run of the benchmark.
class FilledArchive {
public:
    static constexpr int FRAMES = 1200000;

    FilledArchive() : archive_(folder_.filePath(QStringLiteral("archive.sqlite")))
    {
        QString why;
        bool ok = archive_.Open(why);
        std::vector<ArchiveEntry> batch;
        ArchiveWrite added;
        for (int n = 0; ok && n < FRAMES; n += ArchiveWriter::BATCH) {
            batch.clear();
            for (int k = n; k < std::min(n + ArchiveWriter::BATCH, FRAMES); ++k)
                batch.push_back(entry(k));
            ok = archive_.Write(batch, added, why);
        }
        problem_ = ok ? QString() : why;
    }

    SqliteArchive& Archive() { return archive_; }
    const QString& Problem() const { return problem_; }

private:
    QTemporaryDir folder_;
    SqliteArchive archive_;
    QString problem_;
};

int fieldCaptioned(const QString& caption)
{
    int field = 0;
    while (field < FIELD_COUNT - 1 && FieldCaption(field) != caption)
        ++field;
    return field;
}

// The battery voltage of the 1,000,000 frames from the 100,000th on: what a chart of months
// reads.
void BM_ReadFieldOfAMillionFrames(benchmark::State& state)
{
    static FilledArchive filled;
    if (!filled.Problem().isEmpty()) {
        state.SkipWithError(qPrintable(filled.Problem()));
        return;
    }
    const TimeRange range{FIRST_MS + 100000 * 1000LL, FIRST_MS + 1100000 * 1000LL};
    std::size_t read = 0;
    for (auto _ : state) {
        FieldSeries series;
        QString why;
        if (!filled.Archive().ReadField(fieldCaptioned(QStringLiteral("Battery Volt")), range, series, why))
            state.SkipWithError(qPrintable(why));
        read = series.values.size();
    }
    state.counters["values"] = static_cast<double>(read);
}
BENCHMARK(BM_ReadFieldOfAMillionFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// A live record handed to the archive while its writer thread writes batches: the time the
// handing takes, on average, for all but the slowest thousandth, and at most (which takes in
// whatever else the machine did at that moment).
void BM_LiveRecordToArchive(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("archive.sqlite"));
    ArchiveWriter writer(ArchiveTargetNamed(file), file);
    ArchiveSink sink(writer, ReceptionSource::Live, QStringLiteral("127.0.0.1:8001"), QStringLiteral("DK0VOR"), std::nullopt);
    TelemetryRecord record;
    int n = 0;
    TakeTimes times(state);
    for (auto _ : state) {
        const ArchiveEntry next = entry(n++);
        record.frame = next.frame;
        record.reception = next.reception;
        times.Take(sink, record);
    }
    times.Report(state);
    if (const ArchiveState end = writer.Finish(); end.notArchived > 0)
        state.SkipWithError(qPrintable(end.notArchivedProblem));
}
BENCHMARK(BM_LiveRecordToArchive)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200000);

} // namespace
