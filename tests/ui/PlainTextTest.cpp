/*
 * Checks that text from outside (imported file contents, frame address bytes, file names and
 * conf.ini values) reaches labels and line edits unchanged, and that labels use Qt::PlainText so
 * markup is neither rendered nor acted on. Each WayIn pairs a conf.ini and a feeding step with the
 * widget to read and the text it must hold. widgetText also asserts the plain format of any label
 * it reads. The last test uses inotify to show that an image tag in a time field never gets the
 * named file opened.
 */
#include <gtest/gtest.h>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include "support/KissBeacons.h"
#include "WindowFixture.h"

namespace {

// Markup that a label guessing rich text would show as bold "bold text!!!".
const QString MARKUP = QStringLiteral("<b>bold text!!!</b>");

// A SatNOGS import line: the given time field, a '|', the beacon in hex, then CRLF.
QByteArray satnogsLine(const QString& timeField)
{
    return timeField.toUtf8() + '|' + beaconHex(makeBeacon()) + "\r\n";
}

// Writes the bytes to a file in the fixture's folder and imports it, failing if the import reports
// failure.
void importFile(WindowFixture& f, const QString& name, const QByteArray& bytes, ImportFormat format)
{
    ASSERT_TRUE(f.importFiles({f.writeFile(name, bytes)}, format));
}

// The expected text is a function because the file-name case needs the path of the fixture's own
// folder.
struct WayIn {
    const char* name;
    QByteArray confIni;
    std::function<void(WindowFixture&)> feed;
    const char* widget;
    std::function<QString(const WindowFixture&)> expected;
};

// Labels are checked for plain format as they are read; a QLineEdit has no text format, so it is
// only read.
QString widgetText(const WindowFixture& f, const char* name)
{
    if (const auto* label = f.child<QLabel>(QLatin1String(name))) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << name;
        return label->text();
    }
    return f.child<QLineEdit>(QLatin1String(name))->text();
}

// Text from a file, a frame, a file name or a setting reaches the window character for
// character, never as markup.
TEST(PlainText, TextFromOutsideIsShownAsTyped)
{
    const WayIn ways[] = {
        {"a SatNOGS time field", {},
         [](WindowFixture& f) { importFile(f, QStringLiteral("x.csv"), satnogsLine(MARKUP), ImportFormat::Satnogs); },
         "rxTimeLabel", [](const WindowFixture&) { return QStringLiteral("RX Time: ") + MARKUP; }},
        {"a KISS text timestamp", {},
         [](WindowFixture& f) {
             const QByteArray stamp = MARKUP.toUtf8() + "     UTC";
             // The expected label keeps the five spaces before UTC as well.
             importFile(f, QStringLiteral("x.kss"), KissFrame("\x09" + stamp) + kissBeacon(makeBeacon()),
                        ImportFormat::Kiss);
         },
         "rxTimeLabel", [](const WindowFixture&) { return QStringLiteral("RX Time: ") + MARKUP + QStringLiteral("     UTC"); }},
        {"the address bytes of a frame", {},
         [](WindowFixture& f) {
             Beacon beacon = makeBeacon();
             // The two calls are set so that the label, which shows the second before "->" and the
             // first after it, reads as a matched tag pair "<b>->x</b>" that rich text would
             // render.
             setCall(beacon, 1, "x</b>", 0x60);
             setCall(beacon, 8, "<b>", 0x60);
             f.decode(beacon);
         },
         "frameAddressLabel", [](const WindowFixture&) { return QStringLiteral("<b>->x</b>"); }},
        {"a file name", {},
         [](WindowFixture& f) {
             // Markup in the file name must appear verbatim in the full path on the status line.
             importFile(f, QStringLiteral("<b>pass<i>.kss"), kissBeacon(makeBeacon()), ImportFormat::Kiss);
         },
         "statusLine", [](const WindowFixture& f) { return f.folder.filePath(QStringLiteral("<b>pass<i>.kss")); }},
        {"a conf.ini value", "TCP_SERVER=<b>host</b>\r\nTCP_PORT=8001\r\n", [](WindowFixture&) {},
         "connectionLabel", [](const WindowFixture&) { return QStringLiteral("[<b>host</b>:8001]"); }},
    };
    // Each way gets a fresh fixture, and SCOPED_TRACE names the one that failed.
    for (const WayIn& way : ways) {
        SCOPED_TRACE(way.name);
        WindowFixture f(way.confIni);
        way.feed(f);
        EXPECT_EQ(widgetText(f, way.widget), way.expected(f));
    }
}

TEST(PlainText, EveryLabelOfTheWindowAndTheInfoBoxIsPlain)
{
    WindowFixture f;
    // Triggering the action opens the info box, so its labels are among the window's children too.
    f.child<QAction>("infoAction")->trigger();
    QList<QLabel*> labels = f.window->findChildren<QLabel*>();
    // The lower bound keeps the loop from passing on an empty or short list.
    ASSERT_GT(labels.size(), 70);
    for (const QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

// Sees whether a file is opened while it lives.
class OpenWatch {
public:
    // A non-blocking inotify instance watching only open events on the path.
    explicit OpenWatch(const QString& path) : fd_(inotify_init1(IN_NONBLOCK))
    {
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN), 0);
    }
    ~OpenWatch() { close(fd_); }
    // With no event queued the non-blocking read returns -1 and nothing waits, so only a queued
    // open gives true.
    bool Opened() const
    {
        char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

// An image tag in a time field would make a rich-text label load that file: the endless
// /dev/zero took all the memory. A real picture stands in for it here.
TEST(PlainText, AnImageNamedInAFileIsNeverOpened)
{
    WindowFixture f;
    const QString previous = QDir::currentPath();
    // With the folder as current directory, the relative "p.png" in the tag resolves to the saved
    // picture.
    QDir::setCurrent(f.folder.path());
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QStringLiteral("p.png")));
    // The watch starts after the save, so the save's own open is not counted.
    const OpenWatch watch(f.folder.filePath(QStringLiteral("p.png")));

    importFile(f, QStringLiteral("x.csv"), satnogsLine(QStringLiteral("<img src=p.png>    ")), ImportFormat::Satnogs);
    // Showing and grabbing the window makes it paint, which is when a rich-text label would load
    // the image.
    f.window->show();
    f.window->grab();
    QDir::setCurrent(previous);
    EXPECT_EQ(f.child<QLabel>("rxTimeLabel")->text(), QStringLiteral("RX Time: <img src=p.png>    "));
    EXPECT_FALSE(watch.Opened());
}

} // namespace
