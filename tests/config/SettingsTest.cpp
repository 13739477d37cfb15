/*
 * Pins how conf.ini text becomes a Settings value. ParseSettings takes the raw bytes and the
 * default picture folder, and it is tested on keys, comments, blanks, repeated keys, line ends,
 * encodings and port checks. LoadSettings is tested through ProgramPlaces::Beside with a real
 * file, with no file, and with a folder standing where the file should be. Problems collects
 * readable complaints: a bad port adds one, an unreadable file adds another, and a missing file
 * adds none.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "config/ProgramPlaces.h"
#include "config/Settings.h"

namespace {

// Default picture folder passed to every ParseSettings call; a text without IMAGE_PATH leaves it
// as the result.
const QString PICTURES = QStringLiteral("/opt/vornak/");

// One expected outcome per parse. The members after content default to what an empty file yields,
// so each case lists only what its text changes.
struct Case {
    const char* name;
    QByteArray content;
    QString imagePath = PICTURES;
    QString server = {};
    QString portText = {};
    std::optional<quint16> port = {};
    bool shown = true;
    QString label = {};
    QStringList problems = {};
};

// Compares every Settings member the cases cover; Reconnect has its own test.
void expectSettings(const Settings& got, const Case& want)
{
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.ImagePath, want.imagePath);
    EXPECT_EQ(got.TcpServer, want.server);
    EXPECT_EQ(got.TcpPortText, want.portText);
    EXPECT_EQ(got.TcpPort, want.port);
    EXPECT_EQ(got.ScreenshotShown, want.shown);
    EXPECT_EQ(got.ConnectionLabel, want.label);
    EXPECT_EQ(got.Problems, want.problems);
}

// Builds the exact complaint for a rejected TCP_PORT value, quoting the value as it was written.
QString badPort(const char* value)
{
    return QStringLiteral("conf.ini: TCP_PORT \"%1\" is not a port number from 1 to 65535")
        .arg(QLatin1StringView(value));
}

TEST(Settings, KeysCommentsAndValues)
{
    // A comment line needs # in the very first column. A key matches in any case, loses
    // surrounding spaces but not tabs, and is split from its value at the first =. ConnectionLabel
    // appears as soon as either TCP key is seen, as [server:port] with the missing half left
    // empty.
    const Case cases[] = {
        {.name = "empty file", .content = ""},
        {.name = "comments and empty lines only",
         .content = "# settings\r\n\r\n#IMAGE_PATH=/tmp/\r\n#SCREENSHOT=NO\r\n"},
        {.name = "keys in any case, values keep their case",
         .content = "image_path=/Home/Ham/Shots/\r\nTcp_Server=Sat.Example.org\r\ntcp_PORT=8100\r\n",
         .imagePath = "/Home/Ham/Shots/", .server = "Sat.Example.org", .portText = "8100",
         .port = 8100, .label = "[Sat.Example.org:8100]"},
        {.name = "a blank before # makes an ordinary line with an unknown key",
         .content = " #TCP_SERVER=host\r\n  # SCREENSHOT = NO\r\n"},
        {.name = "# after the first column belongs to the value",
         .content = "TCP_SERVER=host # backup\r\n", .server = "host # backup", .label = "[host # backup:]"},
        {.name = "blanks around key and value go, tabs stay",
         .content = "  IMAGE_PATH  =  /srv/a b/  \r\nTCP_SERVER=\thost\t\r\nTCP_PORT\t=1\r\n",
         .imagePath = "/srv/a b/", .server = "\thost\t", .label = "[\thost\t:]"},
        {.name = "only the first = splits",
         .content = "IMAGE_PATH=/srv/a=b/\r\nTCP_SERVER==host=\r\n",
         .imagePath = "/srv/a=b/", .server = "=host=", .label = "[=host=:]"},
        {.name = "the last of repeated keys wins",
         .content = "TCP_SERVER=first\r\nTCP_PORT=1\r\nTCP_SERVER=second\r\nTCP_PORT=2\r\nIMAGE_PATH=/a/\r\nimage_path=/b/",
         .imagePath = "/b/", .server = "second", .portText = "2", .port = 2, .label = "[second:2]"},
        {.name = "server without port", .content = "TCP_SERVER=localhost\r\n",
         .server = "localhost", .label = "[localhost:]"},
        {.name = "port without server", .content = "TCP_PORT=8100\r\n",
         .portText = "8100", .port = 8100, .label = "[:8100]"},
        {.name = "port read before the server", .content = "TCP_PORT=8100\r\nTCP_SERVER=127.0.0.1\r\n",
         .server = "127.0.0.1", .portText = "8100", .port = 8100, .label = "[127.0.0.1:8100]"},
        {.name = "empty server still sets the label", .content = "TCP_SERVER=\r\n", .label = "[:]"},
        {.name = "unknown keys and an empty key are ignored",
         .content = "PORT=80\r\nSERVER=host\r\n=value\r\nIMAGE PATH=/x/\r\n"},
        {.name = "lines without = are ignored",
         .content = "TCP_SERVER host\r\n   \r\nSCREENSHOT\r\nIMAGE_PATH\r\n"},
        {.name = "empty IMAGE_PATH", .content = "IMAGE_PATH=\r\n", .imagePath = ""},
        {.name = "IMAGE_PATH without a trailing /", .content = "IMAGE_PATH=/srv/shots\r\n",
         .imagePath = "/srv/shots"},
        {.name = "single-byte text", .content = "IMAGE_PATH=/home/j\xF6rg/\r\n",
         .imagePath = QStringLiteral("/home/j\u00F6rg/")},
    };
    // The last case shows the Latin-1 fallback: a lone 0xF6 byte is not valid UTF-8, so the text
    // reads as ö.
    for (const Case& c : cases)
        expectSettings(ParseSettings(c.content, PICTURES), c);
}

TEST(Settings, ScreenshotIsShownOnlyForYes)
{
    // YES matches in any case and with spaces around it. A tab, extra words, an empty value or any
    // other value hides the screenshot, and the last SCREENSHOT line wins.
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"SCREENSHOT=YES\r\n", true},
        {"screenshot=yes\r\n", true},
        {"SCREENSHOT= YES \r\n", true},
        {"SCREENSHOT=Yes", true},
        {"SCREENSHOT=\r\n", false},
        {"SCREENSHOT=no\r\n", false},
        {"SCREENSHOT=YES please\r\n", false},
        {"SCREENSHOT=\tYES\r\n", false},
        {"SCREENSHOT=1\r\n", false},
        {"SCREENSHOT=YES\r\nSCREENSHOT=NO\r\n", false},
        {"SCREENSHOT=NO\r\nSCREENSHOT=yes\r\n", true},
    };
    for (const auto& [content, shown] : cases)
        EXPECT_EQ(ParseSettings(content, PICTURES).ScreenshotShown, shown) << content;
}

// The window's client reconnects unless conf.ini turns it off; once set, on only for YES,
// as SCREENSHOT.
TEST(Settings, ReconnectIsOnUnlessTurnedOff)
{
    EXPECT_TRUE(ParseSettings("", PICTURES).Reconnect);
    EXPECT_FALSE(ParseSettings("RECONNECT=NO\r\n", PICTURES).Reconnect);
    EXPECT_TRUE(ParseSettings("RECONNECT=NO\r\nreconnect = yes\r\n", PICTURES).Reconnect);
    EXPECT_FALSE(ParseSettings("RECONNECT=\r\n", PICTURES).Reconnect);
}

TEST(Settings, PortsOutsideOneTo65535AreNamedAndLeaveNoPort)
{
    // Each value fails for its own reason: letters, zero, above 65535, trailing or embedded
    // characters, empty, a sign, or more digits than any integer holds.
    const char* invalid[] = {"abc", "0", "65536", "12x", "", "-1", "+80", "8 100", "99999999999999999999"};
    for (const char* value : invalid) {
        // TCP_SERVER is set so the label shows that an invalid port text still appears after the
        // colon.
        const Settings settings =
            ParseSettings(QByteArray("TCP_SERVER=host\r\nTCP_PORT=") + value + "\r\n", PICTURES);
        SCOPED_TRACE(value);
        EXPECT_FALSE(settings.TcpPort.has_value());
        EXPECT_EQ(settings.TcpPortText, QLatin1StringView(value));
        EXPECT_EQ(settings.ConnectionLabel, QStringLiteral("[host:%1]").arg(QLatin1StringView(value)));
        EXPECT_EQ(settings.Problems, QStringList{badPort(value)});
    }

    // Spaces around the number are trimmed and leading zeros are accepted, so " 8100 " gives 8100
    // and "080" gives 80.
    const std::pair<const char*, quint16> valid[] = {{"1", 1}, {"65535", 65535}, {" 8100 ", 8100}, {"080", 80}};
    for (const auto& [value, port] : valid) {
        const Settings settings = ParseSettings(QByteArray("TCP_PORT=") + value, PICTURES);
        EXPECT_EQ(settings.TcpPort, port) << value;
        EXPECT_TRUE(settings.Problems.isEmpty()) << value;
    }
}

TEST(Settings, TheLastPortLineDecidesThePort)
{
    // A bad port followed by a good one leaves no complaint, because the earlier line no longer
    // decides the port.
    const Settings mended = ParseSettings("TCP_PORT=abc\r\nTCP_PORT=8100\r\n", PICTURES);
    EXPECT_EQ(mended.TcpPort, 8100);
    EXPECT_EQ(mended.ConnectionLabel, QStringLiteral("[:8100]"));
    EXPECT_TRUE(mended.Problems.isEmpty()) << "only the line that decides the port may complain";

    // In the reverse order the port is lost, and the label still shows the rejected text 0.
    const Settings spoilt = ParseSettings("TCP_PORT=8100\r\nTCP_PORT=0\r\n", PICTURES);
    EXPECT_FALSE(spoilt.TcpPort.has_value());
    EXPECT_EQ(spoilt.ConnectionLabel, QStringLiteral("[:0]"));
    EXPECT_EQ(spoilt.Problems, QStringList{badPort("0")});
}

TEST(Settings, EveryLineEndEndsALine)
{
    // CRLF, a lone CR, a lone LF, mixtures of these and runs of them all end lines, and the empty
    // lines between them are skipped.
    const char* contents[] = {
        "IMAGE_PATH=/s/\r\nTCP_SERVER=h\r\nTCP_PORT=7\r\n",
        "IMAGE_PATH=/s/\rTCP_SERVER=h\rTCP_PORT=7\r",
        "IMAGE_PATH=/s/\nTCP_SERVER=h\nTCP_PORT=7\n",
        "IMAGE_PATH=/s/\nTCP_SERVER=h\r\nTCP_PORT=7",
        "\n\rIMAGE_PATH=/s/\n\n\r\rTCP_SERVER=h\r\r\nTCP_PORT=7\n\r\n",
    };
    for (const char* content : contents) {
        const Settings settings = ParseSettings(content, PICTURES);
        SCOPED_TRACE(content);
        EXPECT_EQ(settings.ImagePath, QStringLiteral("/s/"));
        EXPECT_EQ(settings.TcpServer, QStringLiteral("h"));
        EXPECT_EQ(settings.TcpPort, 7);
        EXPECT_EQ(settings.ConnectionLabel, QStringLiteral("[h:7]"));
    }
}

// Editors write UTF-8 today, some with a byte-order mark; an older file in Latin-1 (not
// valid UTF-8) still reads as it did.
TEST(Settings, TextIsUtf8OrElseLatin1)
{
    const QString folder = QStringLiteral("/home/j\u00F6rg/bilder/");
    const std::pair<const char*, QByteArray> encodings[] = {
        {"UTF-8", "IMAGE_PATH=" + folder.toUtf8() + "\r\n"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFIMAGE_PATH=" + folder.toUtf8() + "\r\n"},
        {"Latin-1", "IMAGE_PATH=" + folder.toLatin1() + "\r\n"},
    };
    for (const auto& [name, content] : encodings)
        EXPECT_EQ(ParseSettings(content, PICTURES).ImagePath, folder) << name;

    // The mark counts only at the start; the first line's key is still found after it.
    EXPECT_EQ(ParseSettings("\xEF\xBB\xBFTCP_PORT=8001\r\n", PICTURES).TcpPort, 8001);
}

TEST(LoadSettings, ReadsConfIniInTheProgramFolder)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file is written with CRLF line ends and a comment line, as an editor would leave it.
    QFile file(folder.filePath(QStringLiteral("conf.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# station\r\nTCP_SERVER=localhost\r\nTCP_PORT=8100\r\nSCREENSHOT=NO\r\n");
    file.close();

    // Beside makes the folder itself the default picture folder, hence the folder path plus a
    // slash.
    const Settings settings = LoadSettings(ProgramPlaces::Beside(folder.path()));
    EXPECT_EQ(settings.ImagePath, folder.path() + u'/');
    EXPECT_EQ(settings.TcpServer, QStringLiteral("localhost"));
    EXPECT_EQ(settings.TcpPort, 8100);
    EXPECT_FALSE(settings.ScreenshotShown);
    EXPECT_EQ(settings.ConnectionLabel, QStringLiteral("[localhost:8100]"));
    EXPECT_TRUE(settings.Problems.isEmpty());
}

TEST(LoadSettings, NoConfIniLeavesTheDefaultsSilently)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const Settings settings = LoadSettings(ProgramPlaces::Beside(folder.path()));
    // Only the default picture folder differs from an empty parse, and Problems must stay empty.
    expectSettings(settings, {.name = "no conf.ini", .content = "", .imagePath = folder.path() + u'/'});
}

TEST(LoadSettings, AnUnreadableConfIniIsReportedAndTheDefaultsKept)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder named conf.ini exists but cannot be read as a file, which takes the read-failure
    // path.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("conf.ini")));
    const Settings settings = LoadSettings(ProgramPlaces::Beside(folder.path()));
    EXPECT_EQ(settings.ImagePath, folder.path() + u'/');
    EXPECT_TRUE(settings.ScreenshotShown);
    // No key was read, so no label is formed.
    EXPECT_TRUE(settings.ConnectionLabel.isEmpty());
    ASSERT_EQ(settings.Problems.size(), 1);
    // Only the prefix is fixed; the rest of the message comes from the failed read.
    EXPECT_TRUE(settings.Problems[0].startsWith(QStringLiteral("conf.ini could not be read: ")))
        << settings.Problems[0].toStdString();
}

} // namespace
