// The team archive under the faults of real servers, networks and disks: 1,000,000 beacons
// (by default) go to a PostgreSQL team archive on a host of its own across a private
// network over 100 s, as a file import hands them over, while the server is in turn
// stopped, started, cut off (the link goes down: packets vanish), refusing logins and back,
// and the station's own disk, where records wait for it, fills once for two seconds. The writer's waits run
// ten times faster than the machine's clock. At the end every frame must be in the team
// archive exactly once, none waiting, the writer's counts true, and memory flat. Needs root
// (network and mount namespaces).
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "ScaledClock.h"
#include "SyntheticBeacons.h"
#include "archive/ArchiveStateText.h"
#include "archive/ArchiveWriter.h"
#include "support/ArchiveQuery.h"
#include "support/PrivateNetwork.h"
#include "support/ProcessMemory.h"
#include "support/SmallDisk.h"
#include "support/ThrowawayPostgres.h"

namespace {

constexpr int SCALE = 10;
constexpr qint64 FIRST_MS = 1643155200000;  // 2022-01-26 00:00:00 UTC
constexpr qint64 DEADLINE_MS = 20 * 60 * 1000;
constexpr qint64 DISK_FULL_MS = 2000;
constexpr qint64 HANDING_OVER_MS = 100000;

ArchiveEntry entry(int n)
{
    ArchiveEntry made;
    const QByteArray beacon = SyntheticPassBeacon(n);
    std::copy(beacon.begin(), beacon.end(), made.frame.begin());
    const qint64 ms = FIRST_MS + 30000LL * n;
    made.reception = Reception(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate), ms);
    made.station = QStringLiteral("DK0VOR");
    made.source = ReceptionSource::KissFile;
    made.origin = QStringLiteral("soak.kss");
    return made;
}

// The program's own memory: the archive files' mapped pages, which count in the resident
// set too, are the files', not memory it holds.
long anonymousKb()
{
    return ProcessMemoryKb(QStringLiteral("self"), "RssAnon:");
}

// "archived 12,345, 678 waiting; team away; writing fine; 40 MB": one line of the run.
QString brief(const ArchiveState& state)
{
    const char* team[] = {"reached", "away", "refusing"};
    const char* writing[] = {"fine", "retrying", "given up"};
    return QStringLiteral("archived %1, %2 waiting; team %3; writing %4; %5 MB")
        .arg(state.archived).arg(state.waitingForTeam)
        .arg(QLatin1String(team[static_cast<int>(state.team)]), QLatin1String(writing[static_cast<int>(state.writing)]))
        .arg(anonymousKb() / 1024);
}

struct Fault {
    qint64 atMs;
    const char* what;
    std::function<bool()> act;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 1000000;
    ThrowawayPostgres server;
    PrivateNetwork network;
    if (!server.Problem().isEmpty() || !network.Problem().isEmpty()) {
        std::fprintf(stderr, "no soak here: %s%s\n", qPrintable(server.Problem()), qPrintable(network.Problem()));
        return 2;
    }
    if (!server.Stop() || !server.ListenOn(network.ServerAddress().toString()) || !network.InServerNamespace([&] { return server.Start(); })
        || !server.CreateDatabase(QStringLiteral("team"))) {
        std::fprintf(stderr, "the team server did not start: %s\n", server.ServerLog().constData());
        return 2;
    }
    SmallDisk disk(std::size_t{3} << 29);
    if (!disk.IsMounted()) {
        std::fprintf(stderr, "%s\n", qPrintable(disk.Problem()));
        return 2;
    }
    // Short TCP limits: a vanished host is noticed in seconds, not the minutes of the defaults.
    const QString uri = QStringLiteral("postgresql://postgres@%1/team?connect_timeout=3&keepalives_idle=2&keepalives_interval=1"
                                       "&keepalives_count=3&tcp_user_timeout=5000").arg(network.ServerAddress().toString());
    const QString local = disk.FilePath(QStringLiteral("vornak-archive.sqlite"));
    ScaledClock clock(SCALE);
    ArchiveWriter writer({ArchiveTarget::Kind::Postgres, uri}, local, clock);

    std::atomic<int> handedOver = 0;
    std::atomic<int> turnedAway = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // At an even pace, so that every fault meets records coming in.
    std::thread producer([&] {
        for (int n = 0; n < frames; ++n) {
            if (!writer.AddWaiting(entry(n)))
                ++turnedAway;
            ++handedOver;
            const qint64 dueMs = HANDING_OVER_MS * (n + 1) / frames;
            if (elapsed.elapsed() < dueMs && n % 100 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(dueMs - elapsed.elapsed()));
        }
    });

    qint64 diskFullUntil = -1;
    const std::vector<Fault> faults{
        {10000, "server stopped", [&] { return server.Stop(); }},
        {20000, "disk full", [&] { disk.Fill(); diskFullUntil = elapsed.elapsed() + DISK_FULL_MS; return true; }},
        {30000, "server started", [&] { return network.InServerNamespace([&] { return server.Start(); }); }},
        {45000, "link down", [&] { return network.CutLink(); }},
        {55000, "link up", [&] { return network.RestoreLink(); }},
        {70000, "logins refused", [&] { return server.LetInOverTcp(false); }},
        {80000, "logins let in", [&] { return server.LetInOverTcp(true); }},
    };
    std::size_t nextFault = 0;
    long firstHalfPeak = 0;  // once every fault but the last ones had come
    long secondHalfPeak = 0;
    bool faultsHeld = true;
    while ((handedOver < frames || nextFault < faults.size() || diskFullUntil >= 0) && elapsed.elapsed() < DEADLINE_MS) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double done = static_cast<double>(handedOver) / frames;
        if (nextFault < faults.size() && elapsed.elapsed() >= faults[nextFault].atMs) {
            const Fault& fault = faults[nextFault++];
            faultsHeld = fault.act() && faultsHeld;
            std::printf("%6.1f s  %7d handed over  %-15s  %s\n", elapsed.elapsed() / 1000.0, handedOver.load(), fault.what,
                        qPrintable(brief(writer.State())));
            std::fflush(stdout);
        }
        if (diskFullUntil >= 0 && elapsed.elapsed() >= diskFullUntil) {
            disk.Free();
            std::fflush(stdout);
            diskFullUntil = -1;
            std::printf("%6.1f s  %7d handed over  %-15s  %s\n", elapsed.elapsed() / 1000.0, handedOver.load(), "disk freed",
                        qPrintable(brief(writer.State())));
        }
        (done < 0.5 ? firstHalfPeak : secondHalfPeak) = std::max(done < 0.5 ? firstHalfPeak : secondHalfPeak, anonymousKb());
    }
    producer.join();
    const double handedAfter = elapsed.elapsed() / 1000.0;
    // What waits in the outbox goes at the next minute's copy.
    while (writer.State().waitingForTeam > 0 && elapsed.elapsed() < DEADLINE_MS)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const ArchiveState end = writer.Finish();
    const double total = elapsed.elapsed() / 1000.0;
    const long rssAtEnd = anonymousKb();

    PostgresSession team(server.Uri(QStringLiteral("team")));
    const QString inTeam = team.Value(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT frame) FROM telemetry"));
    const QString receptions = team.Value(QStringLiteral("SELECT count(*) FROM reception"));
    const qint64 waiting = queryNumber(local, "SELECT count(*) FROM team_outbox");
    const QString expected = QStringLiteral("%1 %1").arg(frames);

    std::printf("%d frames handed over in %.1f s at an even pace, all in the team archive %.1f s after the first\n", frames,
                handedAfter, total);
    std::printf("writer: %s; %d turned away\n", qPrintable(ArchiveStateText(writer, end)), turnedAway.load());
    std::printf("team archive: %s frames (distinct), %s receptions; outbox: %lld waiting\n", qPrintable(inTeam), qPrintable(receptions),
                waiting);
    std::printf("memory (anonymous): peak %ld kB in the first half, %ld kB in the second, %ld kB at the end; resident with the "
                "files' pages %ld kB at the end\n",
                firstHalfPeak, secondHalfPeak, rssAtEnd, ProcessMemoryKb(QStringLiteral("self"), "VmRSS:"));
    const bool whole = inTeam == expected && receptions.toInt() == frames && waiting == 0;
    const bool countsTrue = end.archived == frames && end.notArchived == 0 && end.waitingForTeam == 0 && turnedAway == 0;
    // Bounded by the queue's room and the caches, not by the frames handed over.
    const bool flat = secondHalfPeak <= firstHalfPeak + 16 * 1024 && rssAtEnd <= secondHalfPeak;
    if (!faultsHeld || !whole || !countsTrue || !flat) {
        std::printf("FAILED:%s%s%s%s\n", faultsHeld ? "" : " a fault could not be made;", whole ? "" : " not every frame once;",
                    countsTrue ? "" : " the counts are off;", flat ? "" : " memory grew;");
        return 1;
    }
    std::printf("OK\n");
    return 0;
}
