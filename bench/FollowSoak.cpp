// vornak-decode --connect against a loopback KISS server that sends beacons (100,000 by
// default) as fast as it can, in random pieces: every one must be decoded and written and
// logged in the daily log, as sent. Prints frames per second and the decoder's peak memory.
#include <cstdio>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ProcessMemory.h"
#include "SoakServer.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100000;
    quint16 port = 0;
    const int listener = soakListener(port);
    if (listener < 0)
        return soakFailed("no loopback server");

    QTemporaryDir folder;
    const QString table = folder.filePath(QStringLiteral("table.csv"));
    QProcess decoder;
    decoder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    decoder.start(QStringLiteral(VORNAK_DECODE),
                  {QStringLiteral("--connect"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--daily-log"),
                   folder.path(), QStringLiteral("-o"), table});
    if (!decoder.waitForStarted())
        return soakFailed("vornak-decode did not start");

    std::thread server(soakServe, listener, frames);
    QElapsedTimer clock;
    clock.start();
    QFile written(table);
    qint64 lines = 0;
    long peak = 0;
    while (lines < frames + 1 && clock.elapsed() < 600000) {
        decoder.waitForFinished(50);
        peak = std::max(peak, ProcessMemoryKb(QString::number(decoder.processId()), "VmHWM:"));
        if (written.isOpen() || written.open(QIODevice::ReadOnly))
            lines += written.readAll().count('\n');
    }
    const double seconds = clock.elapsed() / 1000.0;
    decoder.terminate();
    decoder.waitForFinished();
    server.join();
    close(listener);

    std::printf("frames sent %d, written %lld in %.2f s: %.0f frames/s; decoder peak memory %ld kB; exit %d\n", frames,
                lines - 1, seconds, (lines - 1) / seconds, peak, decoder.exitCode());
    if (lines != frames + 1 || decoder.exitCode() != 0)
        return soakFailed("not every frame was written, or the decoder did not end cleanly");
    return soakCheckDailyLog(folder.path(), frames);
}
