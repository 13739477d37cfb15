// A loopback KISS server sends beacons as fast as it can, in randomly cut and joined
// writes, to the real window with "TCP client" ticked. Checks that nothing is lost and
// that memory does not grow with the number of frames; prints frames per second and
// peak memory.
#include <cstdio>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "sources/KissFormat.h"
#include "ui/MainWindow.h"
#include "support/ProcessMemory.h"
#include "SoakServer.h"

int main(int argc, char* argv[])
{
    // Setting the platform before QApplication is built lets the real window run with no display;
    // Qt reads the variable when the application starts, so setting it later would not take
    // effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument sets how many frames the server sends, 100,000 by default; every check at
    // the end compares against this count.
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100000;

    quint16 port = 0;
    // soakListener binds port 0, so the system picks a free loopback port and writes it into port,
    // which the conf.ini below must name.
    const int listener = soakListener(port);
    if (listener < 0)
        return soakFailed("no loopback server");

    QTemporaryDir folder;
    QFile conf(folder.filePath(QStringLiteral("conf.ini")));
    conf.open(QIODevice::WriteOnly);
    // The window reads its settings from conf.ini in the folder it is given, so these two keys
    // decide where ticking "TCP client" connects.
    conf.write(QStringLiteral("TCP_SERVER=127.0.0.1\nTCP_PORT=%1\n").arg(port).toLatin1());
    conf.close();

    MainWindow window(folder.path(), LocaleText::FromLocale(QLocale::c()));
    window.show();
    bool dropReported = false;
    QLineEdit* status = window.findChild<QLineEdit*>(QStringLiteral("statusLine"));
    // The status line is watched through textChanged because the drop message may be replaced
    // before the run ends; the |= keeps dropReported true once any text mentioned a full store.
    QObject::connect(status, &QLineEdit::textChanged, [&](const QString& text) {
        dropReported |= text.contains(QStringLiteral("store full"));
    });
    int timerTicks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++timerTicks; });
    // The heartbeat counts how often the loop got round to timers: 20 ticks a second, so a 10 s
    // run should give about 200.
    heartbeat.start(50);

    // The server gets its own thread because accept and send block; it serves only the first
    // client, which connects once the box is clicked below.
    std::thread server(soakServe, listener, frames);
    QElapsedTimer clock;
    clock.start();
    window.findChild<QCheckBox*>(QStringLiteral("liveClientBox"))->click();

    const TlmStore& store = window.Store();
    long rssAtTenth = -1;
    // A frame counts whether the store kept it or dropped it for room, so the sum can reach frames
    // even after the store is full.
    const auto decoded = [&] { return store.RecordCount() + store.DroppedCount(); };
    while (decoded() < frames && clock.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Memory is sampled once, when a tenth of the frames are in, as the baseline that later
        // growth is measured from.
        if (rssAtTenth < 0 && decoded() >= frames / 10)
            rssAtTenth = ProcessMemoryKb(QStringLiteral("self"), "VmRSS:");
    }
    const double seconds = clock.elapsed() / 1000.0;
    const long rssAtEnd = ProcessMemoryKb(QStringLiteral("self"), "VmRSS:");
    // Unticking closes the client connection; soakServe drains its socket until the peer goes, so
    // the join would otherwise wait.
    window.findChild<QCheckBox*>(QStringLiteral("liveClientBox"))->click();
    server.join();
    close(listener);

    std::printf("frames sent %d, decoded %lld in %.2f s: %.0f frames/s\n", frames, decoded(), seconds,
                decoded() / seconds);
    std::printf("timer ticks during the run: %d (every 50 ms: %d expected)\n", timerTicks,
                static_cast<int>(seconds * 20));
    std::printf("memory: %ld kB at a tenth, %ld kB at the end, peak %ld kB\n", rssAtTenth, rssAtEnd,
                ProcessMemoryKb(QStringLiteral("self"), "VmHWM:"));

    if (decoded() != frames)
        return soakFailed("not every frame was decoded");
    if (const int failed = soakCheckDailyLog(folder.path(), frames))
        return failed;
    for (int i = 1; i <= TlmStore::MAX_RECORDS; ++i) {
        // The newest records must be kept in order: i = 1 must hold frame frames - MAX_RECORDS,
        // the oldest kept, and i = MAX_RECORDS must hold frame frames - 1.
        const int n = frames - TlmStore::MAX_RECORDS + i - 1;
        const QString expected = QString::number((n * 7 + 35 * 13) % 256);  // field 0: beacon byte 36
        if (window.Texts().Text(0, store.Record(i)) != expected)
            return soakFailed("the store does not hold the newest records in order");
    }
    if (!dropReported)
        return soakFailed("the status line never said that old records are dropped");
    // The bar is half the expected ticks: a 10 s run needs at least 100.
    if (timerTicks < seconds * 20 / 2)
        return soakFailed("the event loop did not stay responsive: the timer missed most of its ticks");
    // Growth of more than 20 * 1024 kB, 20 MB, between the tenth and the end fails the soak.
    if (rssAtEnd - rssAtTenth > 20 * 1024)
        return soakFailed("memory grew with the number of frames");
    std::printf("store: the newest %d records in order; drop message shown\n", TlmStore::MAX_RECORDS);
    return 0;
}
