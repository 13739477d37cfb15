// Runs the built program on a real X server and looks at its window from outside.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include "support/Pictures.h"

namespace {

// The window's X id and its size as xwininfo reports them.
struct XWindow {
    WId id = 0;
    QSize size;
};

// xwininfo's view of the top-level window with this title, once it is mapped.
std::optional<XWindow> findWindow(const QString& title)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    // Waits up to 5 s. A non-zero exit, as when no window has the title yet, gives nullopt so the
    // caller polls again.
    if (!info.waitForFinished(5000) || info.exitCode() != 0)
        return std::nullopt;
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto number = [&text](const char* pattern) {
        return QRegularExpression(QLatin1String(pattern)).match(text).captured(1);
    };
    // A window that exists but is not yet viewable is treated as not found.
    if (number("Map State:\\s*(\\w+)") != QLatin1String("IsViewable"))
        return std::nullopt;
    XWindow window;
    window.id = number("Window id:\\s*(0x[0-9a-f]+)").toULongLong(nullptr, 16);
    window.size = QSize(number("Width:\\s*(\\d+)").toInt(), number("Height:\\s*(\\d+)").toInt());
    return window;
}

TEST(ProgramOnX, StartsWithTheDesignedWindowAndDrawsIt)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(VORNAK_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));

    std::optional<XWindow> window;
    // One 60 s deadline covers both the wait for the window and the wait for it to be painted.
    QDeadlineTimer deadline(60000);
    while (!window && !deadline.hasExpired()) {
        QThread::msleep(100);
        window = findWindow(QStringLiteral("VORNAK Telemetry Decoder (HELDOR)"));
    }
    ASSERT_TRUE(window.has_value()) << "the window did not appear";
    EXPECT_EQ(window->size.width(), 704);
    EXPECT_GT(window->size.height(), 791) << "the client area sits below a menu bar";
    EXPECT_LT(window->size.height(), 791 + 60);

    // Painted once the picture holds the window's many colours rather than a blank.
    const auto grab = [&] { return QGuiApplication::primaryScreen()->grabWindow(window->id).toImage(); };
    QImage shot = grab();
    // Polls every 100 ms. On timeout the last shot is still saved, and the check below fails.
    while (distinctColours(shot, 3) <= 16 && !deadline.hasExpired()) {
        QThread::msleep(100);
        shot = grab();
    }
    QDir().mkpath(QStringLiteral(VORNAK_ARTIFACTS));
    EXPECT_TRUE(shot.save(QStringLiteral(VORNAK_ARTIFACTS "/main-window.png")));
    EXPECT_GT(distinctColours(shot, 3), 16) << "the screenshot is blank";

    // Asks the program to end and waits up to 10 s for it to exit.
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
}

} // namespace

int main(int argc, char* argv[])
{
    // Its own main, so a QGuiApplication exists before the test grabs windows from the primary
    // screen.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
