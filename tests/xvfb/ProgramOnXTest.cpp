// Runs the built program on a real X server and looks at its window from outside.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QThread>

namespace {

struct XWindow {
    WId id = 0;
    QSize size;
};

// xwininfo's view of the top-level window with this title, once it is mapped.
std::optional<XWindow> findWindow(const QString& title)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    if (!info.waitForFinished(5000) || info.exitCode() != 0)
        return std::nullopt;
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto number = [&text](const char* pattern) {
        return QRegularExpression(QLatin1String(pattern)).match(text).captured(1);
    };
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
    for (int attempt = 0; attempt < 100 && !window; ++attempt) {
        QThread::msleep(200);
        window = findWindow(QStringLiteral("VORNAK Telemetry Decoder (HELDOR)"));
    }
    ASSERT_TRUE(window.has_value()) << "the window did not appear";
    QThread::msleep(1500);  // let it paint, and the connection label turn to the state

    EXPECT_EQ(window->size.width(), 704);
    EXPECT_GT(window->size.height(), 791) << "the client area sits below a menu bar";
    EXPECT_LT(window->size.height(), 791 + 60);

    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(window->id).toImage();
    QDir().mkpath(QStringLiteral(VORNAK_ARTIFACTS));
    EXPECT_TRUE(shot.save(QStringLiteral(VORNAK_ARTIFACTS "/main-window.png")));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3) {
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 16) << "the screenshot is blank";

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
