#include <latch>
#include <thread>

#include "archive/PostgresFixture.h"

namespace {

using PostgresConcurrencyTest = PostgresTest;

// Two stations, each with its own connection, write 2000 frames at once: 1000 of their own
// and 1000 heard by both, the same ones in each station's batch of the same number, one
// station going up those frames and the other down. Both also pass on the same reception
// of the shared frames (as two decoders reading one recording would). Every frame is kept
// once with each distinct reception, each counted as new by exactly one writer, and a
// shared frame's first reception is the earlier one, station B's, whoever wrote first.
TEST_F(PostgresConcurrencyTest, StationsWritingOverlappingFramesAtOnceKeepEachFrameOnceAndEveryReception)
{
    constexpr int FRAMES = 3000;
    constexpr int BATCHES = 8;
    constexpr int SHARED_PER_BATCH = 125;
    const auto batchesOf = [&](const QString& station, int firstOwn, bool down, qint64 offsetMs) {
        std::vector<std::vector<ArchiveEntry>> batches(BATCHES);
        for (int k = 0; k < BATCHES; ++k) {
            for (int i = 0; i < SHARED_PER_BATCH; ++i) {
                const int own = firstOwn + k * SHARED_PER_BATCH + i;
                const int shared = 1000 + k * SHARED_PER_BATCH + (down ? SHARED_PER_BATCH - 1 - i : i);
                batches[k].push_back(entryOf(numberedFrame(own), station, T0_MS + own * 1000 + offsetMs));
                batches[k].push_back(entryOf(numberedFrame(shared), station, T0_MS + shared * 1000 + offsetMs));
                batches[k].push_back(entryOf(numberedFrame(shared), QStringLiteral("SHARED"), T0_MS + shared * 1000 + 700));
            }
        }
        return batches;
    };
    const std::vector<std::vector<ArchiveEntry>> work[] = {batchesOf(QStringLiteral("A"), 0, false, 500),
                                                           batchesOf(QStringLiteral("B"), 2000, true, 0)};
    std::latch start(2);
    ArchiveWrite added[2];
    QString problems[2];
    std::vector<std::thread> stations;
    for (int s = 0; s < 2; ++s) {
        stations.emplace_back([&, s] {
            PostgresArchive archive(uri());
            QString& why = problems[s];
            if (!archive.Open(why))
                return;
            start.arrive_and_wait();
            for (const std::vector<ArchiveEntry>& batch : work[s]) {
                if (!archive.Write(batch, added[s], why))
                    return;
            }
        });
    }
    for (std::thread& station : stations)
        station.join();

    EXPECT_EQ(problems[0].toStdString(), "");
    EXPECT_EQ(problems[1].toStdString(), "");
    EXPECT_EQ(added[0].newFrames + added[1].newFrames, FRAMES);
    EXPECT_EQ(added[0].newReceptions + added[1].newReceptions, 2000 + 2000 + 1000);
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT frame) FROM telemetry")), "3000 3000");
    EXPECT_EQ(rows(QStringLiteral("SELECT station || ' ' || count(*) FROM reception GROUP BY station ORDER BY station")),
              "A 2000|B 2000|SHARED 1000");
    // Frames 0 to 999 were heard by A only, 1000 on by B first.
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM telemetry t JOIN reception r ON r.telemetry_id = t.id "
                                  "AND r.rx_time = t.rx_time AND r.rx_text = t.rx_text AND r.station = 'B'")), "2000");
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM telemetry t JOIN reception r ON r.telemetry_id = t.id "
                                  "AND r.rx_time = t.rx_time AND r.station = 'A'")), "1000");
}

} // namespace
