// Sharing under the faults of real servers and real disks: 10,000 beacons (by default) go
// through a SiDS server that fails, answers late, answers slowly, redirects and refuses
// (SoakSidsServer.h), while the share queue's own small disk fills twice for 5 s. The
// sharer's waits run 100 times faster than the machine's clock. At the end every frame must
// have been delivered or rejected, none lost, none delivered twice but after a late answer,
// every frame tried by the retry rule, and memory flat. Needs root for the disk (a tmpfs in
// a private mount namespace).
#include <cstdio>
#include <map>
#include <set>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "ScaledClock.h"
#include "SoakSidsServer.h"
#include "SoakServer.h"
#include "sharing/QueueJournal.h"
#include "sharing/SidsSharer.h"
#include "support/ProcessMemory.h"
#include "support/SmallDisk.h"

namespace {

// The clock and the server both run at SCALE, and followsTheRule divides the sharer's waits by it
// to get machine time.
constexpr int SCALE = 100;
// One submission every 5 ms: 10,000 frames take 50 s of machine time, well inside the 9-minute
// deadline.
constexpr int SUBMIT_EVERY_MS = 5;
constexpr qint64 FULL_FOR_MS = 5000;
constexpr qint64 DEADLINE_MS = 9 * 60 * 1000;

QByteArray beacon(int n)
{
    // A 58-byte frame filled with n * 31 cut to a byte, with n big-endian in the first four bytes
    // so that every frame differs: n = 258 starts 00 00 01 02.
    QByteArray frame(58, static_cast<char>(n * 31));
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>(n >> (24 - 8 * i));
    return frame;
}

using Answer = SoakSidsServer::Answer;

bool delivers(Answer answer)
{
    // A late answer counts as a delivery here although followsTheRule treats it as a failure to
    // retry, so a frame answered late may arrive twice; the checks allow exactly that case.
    return answer == Answer::Created || answer == Answer::Late || answer == Answer::SlowBody;
}

// Whether a frame's tries follow the rule: failures (500, 301, a late answer) are tried
// again after 1 s, 2, 4 ... (scaled), and the last try is the one that took or refused it.
bool followsTheRule(const std::vector<SoakSidsServer::Try>& tries)
{
    // Every try but the last must be a failure that calls for another try.
    for (std::size_t i = 0; i + 1 < tries.size(); ++i) {
        const Answer answer = tries[i].answer;
        if (answer != Answer::ServerError && answer != Answer::Moved && answer != Answer::Late)
            return false;
        // The wait doubles with each try up to LONGEST_RETRY_MS, and the shift is capped at 20 to
        // stay in range; with a first wait of 1,000 ms, the third retry waits 4,000 ms, 40 ms of
        // machine time at SCALE 100.
        const qint64 wait = std::min<qint64>(SidsSharer::FIRST_RETRY_MS << std::min<std::size_t>(i, 20), SidsSharer::LONGEST_RETRY_MS);
        if (tries[i + 1].atMs - tries[i].atMs < wait / SCALE)
            return false;
    }
    const Answer last = tries.back().answer;
    // A refusal is on the rule only as the first and only try; after failures it counts as off the
    // rule.
    return last == Answer::Created || last == Answer::SlowBody || (last == Answer::Refused && tries.size() == 1);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 10000;
    // A 16 MiB disk holds the queue, so Fill can make it full on demand.
    SmallDisk disk(16 * 1024 * 1024);
    if (!disk.IsMounted())
        return soakFailed(disk.Problem().toLocal8Bit().constData());

    ScaledClock clock(SCALE);
    SoakSidsServer server(SCALE);
    // The queue lives on the small disk so that filling the disk reaches its journal.
    ShareQueue queue(disk.FilePath(QStringLiteral("vornak-sids-queue")));
    QString why;
    if (!queue.Open(why))
        return soakFailed(why.toLocal8Bit().constData());
    // The sharer takes its retry waits from the scaled clock.
    SidsSharer sharer({server.Url(), QStringLiteral("N0CALL"), 52.52, 13.405, 99999}, queue, clock);
    int notDurable = 0;
    int durableAgain = 0;
    // Problem messages are counted by their opening words; the checks need at least two "not
    // durable" messages and as many "on disk again".
    QObject::connect(&sharer, &SidsSharer::Problem, [&](const QString& message) {
        notDurable += message.startsWith(QStringLiteral("sharing is not durable")) ? 1 : 0;
        durableAgain += message.startsWith(QStringLiteral("the share queue is on disk again")) ? 1 : 0;
    });

    QElapsedTimer elapsed;
    elapsed.start();
    int submitted = 0;
    long rssAtTenth = 0;
    long peakRss = 0;
    QTimer submit;
    // Each tick submits the next beacon stamped with scaled time, takes the memory baseline at a
    // tenth of the frames, and stops the timer after the last.
    QObject::connect(&submit, &QTimer::timeout, [&] {
        sharer.Submit(beacon(submitted), clock.NowUtc());
        if (++submitted == frames / 10)
            rssAtTenth = ProcessMemoryKb(QStringLiteral("self"), "VmRSS:");
        if (submitted == frames)
            submit.stop();
    });
    submit.start(SUBMIT_EVERY_MS);

    // The disk fills at a fifth and at three fifths of the submissions, for 5 s each.
    const qint64 submitting = qint64(frames) * SUBMIT_EVERY_MS;
    // With 10,000 frames the submissions take 50,000 ms, so the disk fills at 10 s and 30 s of
    // machine time and is freed 5 s after each.
    for (const qint64 at : {submitting / 5, 3 * submitting / 5}) {
        QTimer::singleShot(at, [&] { disk.Fill(); });
        QTimer::singleShot(at + FULL_FOR_MS, [&] { disk.Free(); });
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        peakRss = std::max(peakRss, ProcessMemoryKb(QStringLiteral("self"), "VmRSS:"));
        // The run is done only when every frame is submitted, none waits, and the queue is durable
        // again; the deadline quits it regardless.
        const bool done = submitted == frames && sharer.Waiting() == 0 && queue.IsDurable();
        if (done || elapsed.elapsed() > DEADLINE_MS)
            app.quit();
    });
    watch.start(100);
    app.exec();
    const double seconds = elapsed.elapsed() / 1000.0;
    const long rssAtEnd = ProcessMemoryKb(QStringLiteral("self"), "VmRSS:");

    std::set<QByteArray> rejected;
    QFile rejectedFile(queue.RejectedPath());
    if (rejectedFile.open(QIODevice::ReadOnly)) {
        // The second space-separated word of each line is taken as the rejected frame's hex,
        // matched below against the upper-case hex of each beacon.
        for (const QByteArray& line : rejectedFile.readAll().split('\n'))
            if (!line.isEmpty())
                rejected.insert(line.split(' ').value(1));
    }
    int lost = 0;
    int twice = 0;
    int twiceWithoutLateAnswer = 0;
    int offRule = 0;
    qint64 posts = 0;
    std::map<Answer, qint64> answers;
    for (int n = 0; n < frames; ++n) {
        const QByteArray hex = beacon(n).toHex().toUpper();
        // A frame the server never saw has no tries and counts as off the rule.
        const std::vector<SoakSidsServer::Try> tries = server.Tries().value(n);
        posts += static_cast<qint64>(tries.size());
        for (const auto& attempt : tries)
            ++answers[attempt.answer];
        const auto deliveries = std::count_if(tries.begin(), tries.end(), [](const auto& t) { return delivers(t.answer); });
        const bool late = std::any_of(tries.begin(), tries.end(), [](const auto& t) { return t.answer == Answer::Late; });
        // A frame is lost when no try delivered it and the rejected file does not name it.
        if (deliveries == 0 && !rejected.count(hex))
            ++lost;
        if (deliveries > 1) {
            ++twice;
            twiceWithoutLateAnswer += late ? 0 : 1;
        }
        if (tries.empty() || !followsTheRule(tries))
            ++offRule;
    }
    QFile journal(queue.Path());
    journal.open(QIODevice::ReadOnly);
    // The journal is read back from disk; once it has caught up it must hold no waiting frames.
    const std::size_t leftInJournal = ReadQueueJournal(journal).waiting.size();

    std::printf("%d frames shared in %.1f s, %lld POSTs: %lld answered 201, %lld 500, %lld late, %lld slowly, %lld 301, %lld 400\n",
                frames, seconds, static_cast<long long>(posts), static_cast<long long>(answers[Answer::Created]),
                static_cast<long long>(answers[Answer::ServerError]), static_cast<long long>(answers[Answer::Late]),
                static_cast<long long>(answers[Answer::SlowBody]), static_cast<long long>(answers[Answer::Moved]),
                static_cast<long long>(answers[Answer::Refused]));
    std::printf("delivered: %lld; rejected: %zu; lost: %d; delivered twice: %d, all after a late answer: %s; off the retry rule: %d\n",
                static_cast<long long>(sharer.Shared()), rejected.size(), lost, twice, twiceWithoutLateAnswer == 0 ? "yes" : "no", offRule);
    std::printf("the disk filled twice: sharing said %d times that it was not durable and %d times that it was again; %zu frames left in the journal\n",
                notDurable, durableAgain, leftInJournal);
    std::printf("memory: %ld kB at a tenth, %ld kB at the end, peak %ld kB; state: %s\n", rssAtTenth, rssAtEnd, peakRss,
                sharer.StateText().toLocal8Bit().constData());

    // A quit at the deadline leaves frames unsubmitted or waiting, which fails here.
    if (submitted != frames || sharer.Waiting() != 0)
        return soakFailed("not every frame was taken in time");
    if (lost != 0)
        return soakFailed("frames were lost");
    if (twiceWithoutLateAnswer != 0)
        return soakFailed("frames were delivered twice without a late answer");
    if (offRule != 0)
        return soakFailed("frames were tried off the retry rule");
    // Each full-disk message must be matched by an on-disk-again message, and the journal must be
    // empty.
    if (notDurable < 2 || durableAgain != notDurable || leftInJournal != 0)
        return soakFailed("the full disk was not told, or the journal did not catch up");
    // Memory may grow by at most 20 MB, 20 * 1024 kB, after the tenth.
    if (rssAtEnd > rssAtTenth + 20 * 1024)
        return soakFailed("memory grew");
    std::printf("OK\n");
    return 0;
}
