#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "sources/KissFormat.h"
#include "support/Beacons.h"
#include "support/KissBeacons.h"
#include "support/ProcessMemory.h"

namespace {

// Small enough for the sanitizer build of every test run; scripts/big-file-check.sh
// sets 200 for a release build.
int logMegabytes()
{
    bool ok = false;
    const int megabytes = qEnvironmentVariableIntValue("VORNAK_LARGE_LOG_MB", &ok);
    return ok && megabytes > 0 ? megabytes : 16;
}

// A KISS log of at least `bytes`, written a block at a time: returns its beacon count.
qint64 writeLog(const QString& path, qint64 bytes)
{
    constexpr int blockBeacons = 1000;
    QByteArray block;
    for (int n = 0; n < blockBeacons; ++n) {
        const QByteArray stamp = QStringLiteral("2022-01-26 19:%1:%2.000 UTC")
                                     .arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                                     .arg(n % 60, 2, 10, QLatin1Char('0'))
                                     .toLatin1();
        const Beacon beacon = makeBeacon({{33, std::uint8_t(n)}, {36, 2}, {37, std::uint8_t(n * 7)}, {38, 0xC0}});
        block += KissFrame("\x09" + stamp);
        block += kissBeacon(beacon);
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    qint64 beacons = 0;
    while (file.size() < bytes) {
        EXPECT_EQ(file.write(block), block.size());
        beacons += blockBeacons;
    }
    return beacons;
}

struct DecodeRun {
    int exitCode = -1;
    qint64 tableLines = 0;
    qint64 peakKb = 0;
};

// vornak-decode on `path`; its table is counted as it streams out, and its peak resident
// set read from /proc while it runs.
DecodeRun decodeWatched(const QString& path)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The address sanitizer holds freed memory back on purpose; that is not the program's.
    QStringList sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS")).split(u':', Qt::SkipEmptyParts);
    sanitizer << QStringLiteral("quarantine_size_mb=0");
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer.join(u':'));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    DecodeRun run;
    process.start(QStringLiteral(VORNAK_DECODE), {path});
    if (!process.waitForStarted())
        return run;
    const qint64 pid = process.processId();
    do {
        run.peakKb = std::max<qint64>(run.peakKb, ProcessMemoryKb(QString::number(pid), "VmHWM:"));
        run.tableLines += process.readAllStandardOutput().count('\n');
    } while (!process.waitForFinished(1));
    run.tableLines += process.readAllStandardOutput().count('\n');
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// The reader streams the log block by block: memory does not grow with the log's size.
TEST(LargeKissLog, MemoryDoesNotGrowWithTheLog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty.kss"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString big = dir.filePath(QStringLiteral("big.kss"));
    const qint64 beacons = writeLog(big, qint64(logMegabytes()) * 1024 * 1024);
    const qint64 sizeKb = QFileInfo(big).size() / 1024;

    const DecodeRun baseline = decodeWatched(empty);
    const DecodeRun run = decodeWatched(big);
    ASSERT_EQ(baseline.exitCode, 0);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.tableLines, 1 + beacons) << "a header line and one line per beacon";
    ASSERT_GT(baseline.peakKb, 0) << "the peak could not be read from /proc";

    const qint64 growthKb = run.peakKb - baseline.peakKb;
    std::cout << "log " << sizeKb / 1024 << " MB, " << beacons << " beacons: peak resident "
              << run.peakKb / 1024 << " MB (" << baseline.peakKb / 1024 << " MB for an empty log)\n";
    RecordProperty("log_mb", static_cast<int>(sizeKb / 1024));
    RecordProperty("peak_mb", static_cast<int>(run.peakKb / 1024));
    RecordProperty("empty_log_peak_mb", static_cast<int>(baseline.peakKb / 1024));
    EXPECT_LT(growthKb, 24 * 1024) << "a reading block, the output buffer and the store, whatever the log's size";
}

} // namespace
